#pragma once
// The user's hand at the keyboard, shared by the fixtures that drive windows.
#include <QString>

class QAbstractItemView;
class QComboBox;
class QPoint;
class QWidget;

namespace UserInput {
// Typing replaces the box's text, as after selecting it all; the text comes as an input
// method hands over Chinese text. Empty text deletes the box's content.
void type(QWidget* box, const QString& text);
// Walks a closed drop-down list with the arrow keys to the item.
void choose(QComboBox* box, const QString& item);
// A double click as the window system delivers it: press, release, press, double click,
// release (QTest's own sends the double click alone).
void doubleClick(QWidget* widget, const QPoint& at);
// Goes to a grid's cell with the arrow keys, opens its editor with F2, replaces the text and
// confirms with Enter; returns whether an editor opened. (A click on a cell of the current row
// would open its editor only after the double-click interval.)
bool editCell(QAbstractItemView* grid, int row, int column, const QString& text);
} // namespace UserInput
