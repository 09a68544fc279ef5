/*
 * Asks the platform layer to open a URL and, if it reports failure, shows a message with the
 * address. A QPointer makes the parent null rather than dangling if it was destroyed first.
 */
#include "controls/WebPage.h"

#include "controls/MessageBox.h"
#include "platform/WebBrowser.h"

#include <QPointer>
#include <QWidget>

namespace orvanta {

void openWebPage(QWidget* parent, const QString& url)
{
    platform::openInWebBrowser(url, [owner = QPointer<QWidget>(parent), url](bool opened) {
        if (!opened) {
            showMessage(owner.data(), QStringLiteral("No web browser could be started.\n"
                                                     "Please open this address yourself:\n") +
                                          url);
        }
    });
}

}
