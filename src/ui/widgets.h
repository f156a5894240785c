#pragma once

// Making the controls of a dialog: each gets its established name as its
// objectName, so tests and automation find it with findChild. The parent
// comes last, as in Qt's own constructors.

#include <QString>

class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace corvane {

// Gives `w` the objectName `name` and returns it.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel* label(const char* name, const QString& caption, QWidget* parent);
QPushButton* button(const char* name, const QString& caption, QWidget* parent);
// A spin box from `min` to `max` showing `value`.
QSpinBox* spin(const char* name, int min, int max, int value, QWidget* parent);

} // namespace corvane
