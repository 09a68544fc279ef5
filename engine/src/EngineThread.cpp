/*
 * Runs the one worker thread behind the engine: start hands it a setup and the per-wake round,
 * post queues commands under mutex_ from any thread and wakes the sleeper, and run takes the queue
 * in batches, runs a round, then sleeps for what nextWait returns. requestStop queues a last
 * teardown and sets stopping_, after which run finishes that batch and returns, and join waits for
 * it. Setup may swap in its own sleeper; run puts the plain one back on exit.
 */
#include "EngineThread.h"

namespace orvanta::engine {

void PlainSleeper::sleep(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // The predicate ends the sleep at once for a wake that came before it; clearing pending_
    // afterwards, also on timeout, uses that wake up.
    woken_.wait_for(lock, limit, [this] { return pending_; });
    pending_ = false;
}

void PlainSleeper::wake()
{
    {
        std::lock_guard lock(mutex_);
        pending_ = true;
    }
    woken_.notify_one();
}

EngineThread::~EngineThread()
{
    // Stops without a teardown command.
    if (thread_.joinable())
        stop({});
}

bool EngineThread::start(std::function<bool()> setup, Rounds rounds, bool waitForSetup,
                         Command onSetupFailed)
{
    rounds_ = std::move(rounds);
    {
        // Commands may queue while setup runs; they wait for its outcome.
        std::lock_guard lock(mutex_);
        accepting_ = true;
        stopping_ = false;
    }
    if (!waitForSetup) {
        thread_ = std::thread(
            [this, setup = std::move(setup), onSetupFailed = std::move(onSetupFailed)]() mutable {
                run(std::move(setup), std::move(onSetupFailed), nullptr);
            });
        return true;
    }
    // The thread owns nothing on this stack but the promise, which this call
    // keeps alive until the result is in.
    std::promise<bool> started;
    auto result = started.get_future();
    thread_ = std::thread([this, setup = std::move(setup), &started]() mutable {
        run(std::move(setup), {}, &started);
    });
    if (result.get())
        return true;
    // A failed setup makes run return right after set_value, so this join does not wait long.
    thread_.join();
    return false;
}

void EngineThread::useSleeper(Sleeper* sleeper)
{
    sleeper_ = sleeper ? sleeper : &plainSleeper_;
}

void EngineThread::run(std::function<bool()> setup, Command onSetupFailed,
                       std::promise<bool>* started)
{
    // Set before setup so isCurrentThread already holds inside setup and its callbacks.
    threadId_ = std::this_thread::get_id();
    const bool ok = setup();
    if (!ok) {
        {
            std::lock_guard lock(mutex_);
            // Refusing and clearing in one locked step means a command posted during setup is
            // either dropped here or refused by post, never left waiting.
            accepting_ = false;
            queue_.clear();
        }
        if (onSetupFailed)
            onSetupFailed();
    }
    if (started)
        started->set_value(ok);
    if (!ok)
        return;

    for (;;) {
        std::deque<Command> batch;
        bool stopping = false;
        {
            std::lock_guard lock(mutex_);
            // Taking the whole queue lets the commands run without the lock; what they post lands
            // in the fresh queue for the next pass.
            batch.swap(queue_);
            stopping = stopping_;
        }
        for (auto& command : batch)
            command();
        if (stopping) {
            // Commands posted by the ones just run (for example by a callback
            // during teardown) are dropped: the engine is gone.
            std::lock_guard lock(mutex_);
            queue_.clear();
            sleeper_ = &plainSleeper_;
            return;
        }
        rounds_.round();
        const auto wait = rounds_.nextWait();
        {
            std::lock_guard lock(mutex_);
            // A command posted during the round, or a stop request, skips the sleep.
            if (!queue_.empty() || stopping_)
                continue;
        }
        if (wait.count() > 0)
            sleeper_.load()->sleep(wait);
    }
}

bool EngineThread::post(Command command)
{
    {
        std::lock_guard lock(mutex_);
        if (!accepting_)
            return false;
        queue_.push_back(std::move(command));
    }
    wake();
    return true;
}

void EngineThread::wake()
{
    sleeper_.load()->wake();
}

void EngineThread::stop(Command teardown)
{
    requestStop(std::move(teardown));
    join();
}

void EngineThread::requestStop(Command teardown)
{
    {
        std::lock_guard lock(mutex_);
        // Only the first stop request of a thread still accepting work queues its teardown; later
        // ones, or one after a failed setup, add nothing.
        if (accepting_ && teardown)
            queue_.push_back(std::move(teardown));
        accepting_ = false;
        stopping_ = true;
    }
    wake();
}

void EngineThread::join()
{
    // From the engine thread itself it cannot join, so it returns and lets run end by itself.
    if (thread_.joinable() && !isCurrentThread())
        thread_.join();
}

bool EngineThread::isCurrentThread() const
{
    return threadId_.load() == std::this_thread::get_id();
}

}
