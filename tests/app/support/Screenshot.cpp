#include "Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

bool SaveScreenshot(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QPixmap picture = widget.grab();
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0) return false;
    return picture.save(folder + '/' + name + ".png", "PNG");
}
