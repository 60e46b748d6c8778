/*
 * Moves the Tab stop within a button group by switching one bit of each button's focus policy.
 */
#include "platform/toolkit/RadioGroups.h"

#include <QAbstractButton>

#include <algorithm>

void TabFocusOnCheckedButton(const QList<QAbstractButton*>& buttons) {
    // With no button checked, the loop would clear TabFocus everywhere and Tab could no longer
    // reach the group.
    if (std::none_of(buttons.begin(), buttons.end(),
                     [](const QAbstractButton* button) { return button->isChecked(); }))
        return;
    for (QAbstractButton* button : buttons) {
        Qt::FocusPolicy policy = button->focusPolicy();
        if (button->isChecked())
            policy = Qt::FocusPolicy(policy | Qt::TabFocus);
        else
            policy = Qt::FocusPolicy(policy & ~Qt::TabFocus);
        button->setFocusPolicy(policy);
    }
}
