/*
 * Resolves the dialer's data folder from the environment, creates it on demand, and builds record
 * file paths inside it. dataFolderPath is worked out again on each call, so prepareDataFolder and
 * recordFilePath follow any change to the environment variables.
 */
#include "platform/DataFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>

namespace orvanta::platform {

namespace {

constexpr std::string_view kRecordFileEnding = "_Orvanta.bin";

std::filesystem::path environmentPath(const char* name)
{
    const char* value = std::getenv(name);
    // A variable that is unset and one set to the empty string both give an empty path, so either
    // falls through to the next choice in dataFolderPath.
    return (value && *value) ? std::filesystem::path(value) : std::filesystem::path();
}

bool isDirectory(const std::filesystem::path& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p; returns 0 or the errno of the step that failed.
int makeDirectories(const std::filesystem::path& path)
{
    if (isDirectory(path)) {
        return 0;
    }
    const std::filesystem::path parent = path.parent_path();
    if (!parent.empty() && parent != path) {
        if (int error = makeDirectories(parent)) {
            return error;
        }
    }
    // EEXIST with a directory at the path means it appeared after the check above, which still
    // counts as success.
    if (mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && isDirectory(path))) {
        return 0;
    }
    // EEXIST with no directory means something else holds the name, and that is reported as
    // ENOTDIR.
    return errno == EEXIST ? ENOTDIR : errno;
}

}

std::filesystem::path dataFolderPath()
{
    if (auto explicitFolder = environmentPath("ORVANTA_DATA_DIR"); !explicitFolder.empty()) {
        return explicitFolder;
    }
    if (auto dataHome = environmentPath("XDG_DATA_HOME"); !dataHome.empty()) {
        return dataHome / "Orvanta";
    }
    // With HOME unset this yields the relative path .local/share/Orvanta, resolved against the
    // working directory.
    return environmentPath("HOME") / ".local" / "share" / "Orvanta";
}

bool prepareDataFolder()
{
    if (int error = makeDirectories(dataFolderPath())) {
        std::printf("CreateDirectory failed (%d)\n", error);
        std::fflush(stdout);
        return false;
    }
    return true;
}

std::filesystem::path recordFilePath(const char* kind)
{
    // For example, kind "calls" gives <data folder>/calls_Orvanta.bin.
    return dataFolderPath() / (std::string(kind) + std::string(kRecordFileEnding));
}

}
