#pragma once

#include <QString>

class QWidget;

// Saves a picture of the widget as <build>/screenshots/<name>.png for a person to look at;
// true when the widget rendered to a non-empty image and the file was written.
bool SaveScreenshot(QWidget& widget, const QString& name);
