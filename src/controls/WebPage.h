#pragma once

#include <QString>

class QWidget;

namespace orvanta {

// Opens url in the desktop's web browser. When no browser could be
// started, a message over parent (while it exists) gives the address to
// open by hand.
void openWebPage(QWidget* parent, const QString& url);

}
