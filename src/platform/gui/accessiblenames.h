#pragma once
// What a screen reader says for the program's controls: each control is read by its label, in
// the program's language, through Qt's own accessible interfaces.
class QWidget;

namespace AccessibleNames {

// Gives every control of the window its label the way Qt reads labels: the label beside a box
// (the cell to its left in a grid or a form, the item before it in a row) becomes the box's
// buddy, which screen readers read as "labelled by". Lists are read by their name alone: a list
// without one takes the text of the label beside it, or, alone in a group box or on a tab, the
// group's title or the tab's caption ("&" and a closing colon left out). Safe to run at every
// showing.
void fromLabels(QWidget* window);

} // namespace AccessibleNames
