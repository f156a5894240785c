/*
 * Creates a label, push button or spin box under the given parent and names it through named(), so
 * findChild can reach it.
 */
#include "ui/widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace corvane {

QLabel* label(const char* name, const QString& caption, QWidget* parent)
{
    return named(new QLabel(caption, parent), name);
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    return named(new QPushButton(caption, parent), name);
}

QSpinBox* spin(const char* name, int min, int max, int value, QWidget* parent)
{
    auto* s = named(new QSpinBox(parent), name);
    // The range is set before the value, so QSpinBox clamps `value` into [min, max] rather than
    // into its default range of 0 to 99.
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

} // namespace corvane
