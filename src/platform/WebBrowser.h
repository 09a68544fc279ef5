#pragma once

#include <QString>
#include <chrono>
#include <functional>

namespace orvanta::platform {

// How long xdg-open may take to say it failed. After that it has handed
// the page to a browser it waits for, whose exit status says nothing about
// the opening.
inline constexpr std::chrono::milliseconds kBrowserStartPatience{20000};

// Opens url in the desktop's web browser through xdg-open and returns at
// once. done runs once, later, from the event loop: false when xdg-open is
// missing or reported within patience that no browser could open the page.
// xdg-open is not ended with the window that asked, so a closing dialog
// does not take the browser with it.
void openInWebBrowser(const QString& url, std::function<void(bool opened)> done,
                      std::chrono::milliseconds patience = kBrowserStartPatience);

}
