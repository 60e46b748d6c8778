#pragma once

#include <QList>

class QAbstractButton;

// Makes Tab into a group of mutually exclusive buttons land on the checked
// one: only that one takes the focus by Tab, the others by a click or the
// arrow keys. Qt itself lands on whichever button of the group last had the
// focus, the first one before any had it. Call it whenever the checked
// button changes; a group without a checked button stays as it is.
void TabFocusOnCheckedButton(const QList<QAbstractButton*>& buttons);
