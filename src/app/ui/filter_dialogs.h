#pragma once

#include "app/filter_commands.h"

#include <QObject>

class QWidget;

namespace corvane {

class Document;
class TAngleBox;
class TBlurBox;
class TPixelBox;

// The filter and angle dialogs of a main window, made once on first use and
// kept (with their values) for the whole run, and the commands that use them.
class FilterDialogs : public QObject {
    Q_OBJECT
public:
    // The window's instance (a child object named "FilterDialogs"), made on first use.
    static FilterDialogs& of(QWidget* window);

    TBlurBox* BlurBox = nullptr;
    TPixelBox* PixelBox = nullptr;
    TAngleBox* AngleBox = nullptr;

    // An "Apply Filter" entry: asks for the parameters where the filter has
    // any (only OK goes on), then filters the target with a busy cursor.
    // Returns true when the document changed.
    bool runFilter(Document& doc, FilterTarget target, FilterKind kind);
    // "Rotate" of a layer: the angle dialog as "Rotate Layer" with the layer's
    // picture; on OK the turned picture replaces the layer's, whose top-left
    // corner stays. Returns true when the layer changed.
    bool runRotateLayer(Document& doc, int index);

private:
    explicit FilterDialogs(QWidget* window);
};

} // namespace corvane
