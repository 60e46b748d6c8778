#include "platform/toolkit/Anchors.h"

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <utility>

namespace {

// One axis of an anchored control: where it starts, how long it is and how
// far its far end is from the parent's far edge, at the time of anchoring.
struct TAxis {
    int Start;
    int Length;
    int ParentLength;

    // Position and length for a new parent length.
    std::pair<int, int> Follow(bool nearEdge, bool farEdge, int parentLength) const {
        const int farDistance = ParentLength - Start - Length;
        if (nearEdge && farEdge)
            return {Start, qMax(0, parentLength - Start - farDistance)};
        if (farEdge)
            return {parentLength - farDistance - Length, Length};
        if (nearEdge)
            return {Start, Length};
        return {Start + (parentLength - ParentLength) / 2, Length};
    }
};

// Lives as a child of the anchored control and follows its parent's resizes.
// Every placement is computed from the recorded state, so a parent resized
// several times before it is shown still places the control right.
class TAnchorKeeper final : public QObject {
    Q_OBJECT

public:
    TAnchorKeeper(QWidget* control, TAnchors anchors)
        : QObject(control)
        , FControl(control) {
        Record(anchors);
        control->installEventFilter(this);
    }

    TAnchors Anchors() const { return FAnchors; }

    void Record(TAnchors anchors) {
        FAnchors = anchors;
        Watch(FControl->parentWidget());
        const QRect geometry = FControl->geometry();
        const QSize parentSize = FParent ? FParent->size() : QSize();
        FHorizontal = {geometry.x(), geometry.width(), parentSize.width()};
        FVertical = {geometry.y(), geometry.height(), parentSize.height()};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FParent && event->type() == QEvent::Resize)
            Follow();
        else if (watched == FControl && event->type() == QEvent::ParentChange)
            Record(FAnchors);
        return false;
    }

private:
    void Watch(QWidget* parent) {
        if (FParent == parent)
            return;
        if (FParent)
            FParent->removeEventFilter(this);
        FParent = parent;
        if (FParent)
            FParent->installEventFilter(this);
    }

    void Follow() {
        const auto [x, width] =
            FHorizontal.Follow(FAnchors.testFlag(TAnchorKind::akLeft),
                               FAnchors.testFlag(TAnchorKind::akRight), FParent->width());
        const auto [y, height] =
            FVertical.Follow(FAnchors.testFlag(TAnchorKind::akTop),
                             FAnchors.testFlag(TAnchorKind::akBottom), FParent->height());
        FControl->setGeometry(x, y, width, height);
    }

    QWidget* FControl;
    QPointer<QWidget> FParent;
    TAnchors FAnchors;
    TAxis FHorizontal{};
    TAxis FVertical{};
};

TAnchorKeeper* KeeperOf(const QWidget* control) {
    return control->findChild<TAnchorKeeper*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void SetAnchors(QWidget* control, TAnchors anchors) {
    if (TAnchorKeeper* keeper = KeeperOf(control))
        keeper->Record(anchors);
    else
        new TAnchorKeeper(control, anchors);
}

TAnchors Anchors(const QWidget* control) {
    const TAnchorKeeper* keeper = KeeperOf(control);
    return keeper ? keeper->Anchors() : AnchorsDefault;
}

#include "Anchors.moc"
