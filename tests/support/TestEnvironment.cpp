#include "support/TestEnvironment.h"

#include <cstdlib>
#include <curl/curl.h>

namespace orvanta::test {

void prepareProcessEnvironment()
{
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        unsetenv(name);
    }
    // On the main thread: otherwise the first request's worker sets up
    // OpenSSL, whose per-thread state that worker frees only as its thread
    // ends, which at the end of a test run may come after the leak check.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

std::filesystem::path binDir()
{
    return ORVANTA_TEST_BIN_DIR;
}

std::filesystem::path sourceDir()
{
    return ORVANTA_TEST_SOURCE_DIR;
}

}
