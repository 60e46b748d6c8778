#pragma once

#include "platform/rtl/LineSource.h"

#include <QAbstractScrollArea>

#include <functional>
#include <memory>

class QTextLayout;

// A place between characters: a line and a column (code units into the line).
struct TLinePosition {
    qsizetype Line = 0;
    qsizetype Column = 0;
    friend auto operator<=>(const TLinePosition&, const TLinePosition&) = default;
};

// A read-only view of many lines: it reads them from a line source and lays
// out only the lines it paints, so a text of a million lines shows as fast as
// one of ten. Both scroll bars, no wrapping, the system's fixed-pitch font;
// a selection made with the mouse or the keyboard (arrows, Home/End, Page
// keys, Ctrl+Home/End, with Shift), Ctrl+A and Ctrl+C.
class TLineView final : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TLineView(QWidget* parent = nullptr);
    ~TLineView() override;

    // Shows other lines (none: no lines). The view stays where it was as far
    // as the new lines reach; the selection is dropped.
    void SetLines(std::shared_ptr<const TLineSource> lines);
    // Lets the lines go until SetLines gives others, keeping where the view
    // stands: so that lines about to be replaced need not be held while the
    // new ones are made. Call SetLines before anything is painted again.
    void DropLines();
    qsizetype LineCount() const { return FLines->LineCount(); }
    QString Line(qsizetype index) const { return FLines->Line(index); }

    // A text shown greyed in the empty view (none: nothing).
    void SetPlaceholderText(const QString& text);
    QString PlaceholderText() const { return FPlaceholderText; }
    // What fills the background of each line across the view; a line whose
    // brush is Qt::NoBrush keeps the view's own.
    using TLineBackground = std::function<QBrush(qsizetype index, const QString& line)>;
    void SetLineBackground(TLineBackground background);
    QBrush LineBackground(qsizetype index) const;

    TLinePosition CursorPosition() const { return FCursor; }
    TLinePosition AnchorPosition() const { return FAnchor; }
    // Moves the cursor (kept inside the lines) and shows it; with keepAnchor
    // the selection runs from the anchor to it, else it is empty.
    void SetCursorPosition(TLinePosition position, bool keepAnchor = false);
    bool HasSelection() const { return FAnchor != FCursor; }
    // The selected text, lines joined by "\n".
    QString SelectedText() const;
    void SelectAll();
    // Puts the selected text on the clipboard; nothing selected, nothing changes.
    void Copy() const;

    // The index of the line at the top of the view.
    qsizetype FirstVisibleLine() const;
    // How many whole lines the view has room for (at least one).
    int VisibleLineCount() const;
    // Where the cursor stands at position, in viewport coordinates.
    QRect CursorRect(TLinePosition position) const;
    // The position nearest to a point of the viewport.
    TLinePosition PositionAt(QPoint point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum TMove {
        mvPreviousChar,
        mvNextChar,
        mvPreviousWord,
        mvNextWord,
        mvPreviousLine,
        mvNextLine,
        mvPreviousPage,
        mvNextPage,
        mvStartOfLine,
        mvEndOfLine,
        mvStartOfDocument,
        mvEndOfDocument,
    };

    std::unique_ptr<QTextLayout> LayoutOf(qsizetype line) const;
    void MeasureLines();
    void UpdateScrollBars();
    void EnsureVisible(TLinePosition position);
    TLinePosition Clamped(TLinePosition position) const;
    TLinePosition Moved(TMove move) const;
    void Move(TMove move, bool keepAnchor);
    bool MoveByKey(QKeyEvent* event);
    void SelectWordAt(TLinePosition position);
    int LineTop(qsizetype line) const;
    int TextLeft() const;
    void CopyToSelectionClipboard() const;

    std::shared_ptr<const TLineSource> FLines;
    QString FPlaceholderText;
    TLineBackground FLineBackground;
    TLinePosition FCursor;
    TLinePosition FAnchor;
    // Where a vertical move aims, kept across short lines; -1: at the cursor.
    qreal FGoalX = -1;
    int FContentWidth = 0;
    bool FSelectingWithMouse = false;
};
