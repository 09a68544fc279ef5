#pragma once

#include "support/TestEnvironment.h"

#include <QFile>
#include <QStringList>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace orvanta::test {

// The desktop's xdg-open, replaced on PATH while this exists: it notes each
// address it is given and then opens it, fails as xdg-open does when no
// browser is there (status 3), fails after a second (a browser it waited
// for ended badly), or is missing altogether.
class FakeBrowser {
public:
    enum class Kind { Opens, Fails, FailsLate, Missing };

    explicit FakeBrowser(Kind kind)
    {
        if (const char* path = std::getenv("PATH")) {
            oldPath_ = path;
        }
        std::string path = dir_.path().string();
        if (kind != Kind::Missing) {
            const auto script = dir_ / "xdg-open";
            std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << pagesFile().string()
                                  << "'\n"
                                  << (kind == Kind::FailsLate ? "sleep 1\n" : "") << "exit "
                                  << (kind == Kind::Opens ? 0 : 3) << "\n";
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
            if (oldPath_) {
                path += ":" + *oldPath_;
            }
        }
        setenv("PATH", path.c_str(), 1);
    }
    ~FakeBrowser()
    {
        if (oldPath_) {
            setenv("PATH", oldPath_->c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }
    FakeBrowser(const FakeBrowser&) = delete;
    FakeBrowser& operator=(const FakeBrowser&) = delete;

    // The addresses given to xdg-open so far, in order.
    QStringList pages() const
    {
        QFile file(QString::fromStdString(pagesFile().string()));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool waitForPages(qsizetype count, int milliseconds = 5000) const
    {
        return QTest::qWaitFor([&] { return pages().size() >= count; }, milliseconds);
    }

private:
    std::filesystem::path pagesFile() const { return dir_ / "pages"; }

    TempDir dir_;
    std::optional<std::string> oldPath_;
};

}
