/*
 * Runs openInWebBrowser once for each FakeBrowser kind and checks three things: the callback
 * answers exactly once, it never answers before the event loop runs, and its answer says whether
 * xdg-open reported opening within the 300 ms patience. Each case also checks which pages the
 * browser was handed.
 */
#include "platform/WebBrowser.h"
#include "support/FakeBrowser.h"

#include <gtest/gtest.h>

namespace {

using orvanta::test::FakeBrowser;
using namespace std::chrono_literals;

TEST(WebBrowser, TheOpeningIsToldByXdgOpensAnswerWithinItsPatience)
{
    // Blanks, quotes and ampersands reach xdg-open as one argument.
    const QString page = QStringLiteral("http://web.example/a b?c=1&d='2'");
    const struct {
        const char* name;
        FakeBrowser::Kind kind;
        bool opened;
        QStringList pages;
    } cases[] = {
        {"opens", FakeBrowser::Kind::Opens, true, {page}},
        {"no browser", FakeBrowser::Kind::Fails, false, {page}},
        {"the browser it ran ended badly later", FakeBrowser::Kind::FailsLate, true, {page}},
        {"no xdg-open", FakeBrowser::Kind::Missing, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBrowser browser(c.kind);
        // Every call of the callback is collected, so a second answer shows up as an extra element
        // in the comparison below.
        std::vector<bool> answers;
        orvanta::platform::openInWebBrowser(
            page, [&answers](bool opened) { answers.push_back(opened); }, 300ms);
        EXPECT_TRUE(answers.empty()) << "answered before the event loop ran";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.empty(); }, 5000));
        // This extra 50 ms leaves room for a late second answer. One case is FailsLate, a failure
        // that comes after the patience ran out: it must not turn the earlier true into a second,
        // false answer.
        QTest::qWait(50);
        EXPECT_EQ(answers, std::vector<bool>{c.opened});
        // When xdg-open is missing, nothing is launched, so the list of pages is empty.
        EXPECT_EQ(browser.pages(), c.pages);
    }
}

}
