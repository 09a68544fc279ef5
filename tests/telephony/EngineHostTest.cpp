#include "telephony/EngineHost.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace orvanta::test {
namespace {

// A load started in the background gives every caller the outcome a plain
// load gives, whichever asks first and however far the load has got.
TEST(EngineHost, BackgroundLoadEndsAsAPlainLoadDoes)
{
    struct Case {
        const char* what;
        std::filesystem::path library;
        bool loads;
    };
    for (const auto& [what, library, loads] : {
             Case{"engine", binDir() / ScriptedEngine::kFileName, true},
             Case{"missing file", "/nonexistent/libOrvanta.so", false},
             Case{"library without the entry points", "libc.so.6", false},
         }) {
        EngineHost waitedFor(library);
        EXPECT_EQ(waitedFor.loadInBackground().result(), loads) << what;
        EXPECT_EQ(waitedFor.isLoaded(), loads) << what;

        // Asked at once, while the load may still run.
        EngineHost asked(library);
        asked.loadInBackground();
        EXPECT_EQ(asked.isLoaded(), loads) << what;
        EXPECT_EQ(asked.load(), loads) << what;
        EXPECT_EQ(asked.error().empty(), loads) << what;
        // Calls into a library that is not there are refused.
        EXPECT_EQ(asked.getNumOfCodecs() == -1, !loads) << what;
    }
}

}
}
