/*
 * Keeps codec priorities keyed by lower-cased name, so set and priorityOf treat "PCMU/8000/1" and
 * "pcmu/8000/1" alike, and arrange turns the stack's codec list into offer order: each codec takes
 * its given priority, or 0 once unnamed codecs are disabled, or none, which decides its enabled
 * flag and its place.
 */
#include "CodecPriorities.h"

#include <algorithm>
#include <cctype>

namespace orvanta::engine {

namespace {

std::string folded(const std::string& name)
{
    std::string result = name;
    for (auto& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

}

void CodecPriorities::set(const std::string& name, int priority)
{
    priorities_[folded(name)] = std::clamp(priority, 0, 255);
}

std::optional<int> CodecPriorities::priorityOf(const std::string& name) const
{
    const auto found = priorities_.find(folded(name));
    if (found == priorities_.end())
        return std::nullopt;
    return found->second;
}

std::vector<CodecPriorities::Codec>
CodecPriorities::arrange(const std::vector<Codec>& available) const
{
    struct Ranked {
        Codec codec;
        int rank;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(available.size());
    for (const auto& codec : available) {
        auto priority = priorityOf(codec.name);
        if (!priority && unnamedDisabled_)
            priority = 0;
        // Rank -1 marks a codec without a priority; it keeps the enabled state it arrived with.
        Ranked entry{codec, -1};
        if (priority) {
            entry.codec.enabled = *priority > 0;
            entry.rank = *priority;
        }
        ranked.push_back(entry);
    }
    // Prioritised codecs first (highest first), then the unlisted ones in
    // their original order, disabled ones last.
    auto key = [](const Ranked& r) {
        // Lower keys come first: priority 255 gives 745, priority 10 gives 990, an unranked codec
        // 2000, a disabled one 3000.
        return r.rank > 0 ? 1000 - r.rank : (r.rank < 0 ? 2000 : 3000);
    };
    // The stable sort keeps equal keys in the stack's own order, so unranked codecs stay as
    // listed.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [&](const Ranked& a, const Ranked& b) { return key(a) < key(b); });
    std::vector<Codec> result;
    result.reserve(ranked.size());
    for (auto& r : ranked)
        result.push_back(std::move(r.codec));
    return result;
}

}
