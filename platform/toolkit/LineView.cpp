/*
 * Draws a scrollable text view with a cursor and a selection, reading lines from a shared source
 * when they are needed. The vertical scroll bar counts lines and the horizontal one counts pixels;
 * together they are the only record of where the view stands, and both painting and hit testing
 * derive their coordinates from them. Keys and mouse events are turned into a line and column,
 * which SetCursorPosition clamps, stores and scrolls into view. The selection is whatever lies
 * between anchor and cursor, in either order. Text layouts are built for one line at a time and
 * thrown away after use. The content width starts as an estimate from the source and grows when a
 * wider line is met.
 */
#include "platform/toolkit/LineView.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Room between the viewport's edges and the text, in pixels.
constexpr int LeftMargin = 4;
constexpr int TopMargin = 2;
// Sets the tab stops of a layout and is also passed to the source when it measures its widest
// line; the two must agree, or the horizontal range would not fit lines with tabs.
constexpr int TabColumns = 8;
// Wide enough for any line: nothing wraps.
constexpr qreal UnlimitedLineWidth = 16e6;

// One shared empty source stands in for "no lines", so FLines is never null and LineCount and Line
// can use it unchecked.
const std::shared_ptr<const TLineSource>& NoLines() {
    static const std::shared_ptr<const TLineSource> none = std::make_shared<TLineViews>();
    return none;
}

// Decides the extent of a double-click selection only; the word keys follow the word boundaries of
// QTextLayout instead.
bool IsWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// At least 1, so that tab stops and the horizontal scroll step never become zero.
int CharacterWidth(const QFontMetrics& metrics) {
    return std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
}

} // namespace

// FLines is set in the initializer list because setFont can call changeEvent at once, and that
// already measures the lines.
TLineView::TLineView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , FLines(NoLines()) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    // Dropped files go to the window behind the view.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    MeasureLines();
}

TLineView::~TLineView() = default;

void TLineView::SetLines(std::shared_ptr<const TLineSource> lines) {
    FLines = lines ? std::move(lines) : NoLines();
    FCursor = Clamped(FCursor);
    FAnchor = FCursor;
    FGoalX = -1;
    MeasureLines();
    UpdateScrollBars();
    viewport()->update();
}

// Cursor, anchor and scroll bars keep their old values, which may lie beyond the empty source;
// changing the ranges here would lose the view's place. SetLines brings them back within bounds.
void TLineView::DropLines() {
    FLines = NoLines();
}

void TLineView::SetPlaceholderText(const QString& text) {
    if (text == FPlaceholderText)
        return;
    FPlaceholderText = text;
    viewport()->update();
}

// The function's results are not stored: each paint asks again for the lines it draws. An empty
// function turns the backgrounds off.
void TLineView::SetLineBackground(TLineBackground background) {
    FLineBackground = std::move(background);
    viewport()->update();
}

QBrush TLineView::LineBackground(qsizetype index) const {
    if (!FLineBackground || index < 0 || index >= LineCount())
        return Qt::NoBrush;
    return FLineBackground(index, Line(index));
}

// Clears the goal of vertical moves, so a caller that wants to keep it must restore it afterwards,
// as Move does. Clamping comes first because the anchor and EnsureVisible both take over the
// clamped position.
void TLineView::SetCursorPosition(TLinePosition position, bool keepAnchor) {
    FGoalX = -1;
    FCursor = Clamped(position);
    if (!keepAnchor)
        FAnchor = FCursor;
    EnsureVisible(FCursor);
    viewport()->update();
}

QString TLineView::SelectedText() const {
    const TLinePosition begin = std::min(FAnchor, FCursor);
    const TLinePosition end = std::max(FAnchor, FCursor);
    if (begin == end)
        return QString();
    if (begin.Line == end.Line)
        return Line(begin.Line).mid(begin.Column, end.Column - begin.Column);
    QString text = Line(begin.Line).mid(begin.Column);
    for (qsizetype line = begin.Line + 1; line < end.Line; ++line) {
        text += u'\n';
        text += Line(line);
    }
    text += u'\n';
    // first() requires a column no greater than the line's length, which holds because cursor and
    // anchor were clamped to these lines.
    text += QStringView(Line(end.Line)).first(end.Column);
    return text;
}

// Sets the positions directly instead of through SetCursorPosition, so the view does not jump to
// the end of the text.
void TLineView::SelectAll() {
    FAnchor = {};
    FCursor = Moved(mvEndOfDocument);
    viewport()->update();
}

void TLineView::Copy() const {
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

qsizetype TLineView::FirstVisibleLine() const {
    return verticalScrollBar()->value();
}

// A viewport 402 pixels high with a line spacing of 20 has room for (402 - 2) / 20 = 20 lines. A
// line cut off at the bottom is not counted.
int TLineView::VisibleLineCount() const {
    return std::max(1, (viewport()->height() - TopMargin) / fontMetrics().lineSpacing());
}

// The rectangle is one pixel wide and lies outside the viewport when the position is scrolled out
// of view.
QRect TLineView::CursorRect(TLinePosition position) const {
    position = Clamped(position);
    const qreal x = LayoutOf(position.Line)->lineAt(0).cursorToX(int(position.Column));
    return QRect(TextLeft() + int(std::lround(x)), LineTop(position.Line), 1,
                 fontMetrics().lineSpacing());
}

TLinePosition TLineView::PositionAt(QPoint point) const {
    // Without lines the upper bound of the clamp below would be -1, less than its lower bound,
    // which std::clamp does not allow.
    if (LineCount() == 0)
        return {};
    // Rounds down rather than towards zero, so that a point above the viewport means a line above
    // the top one. With a spacing of 20, y = -5 gives -7 / 20 and so -1, where integer division
    // would give 0. A drag past the upper edge scrolls because of this.
    const qsizetype offset =
        qsizetype(std::floor(double(point.y() - TopMargin) / double(fontMetrics().lineSpacing())));
    const qsizetype line = std::clamp(FirstVisibleLine() + offset, qsizetype(0), LineCount() - 1);
    const int column = LayoutOf(line)->lineAt(0).xToCursor(point.x() - TextLeft());
    return {line, column};
}

// Builds a layout holding exactly one text line, so callers can use lineAt(0) without a check. An
// index past the end gives an empty line, which keeps this true for an empty source as well.
std::unique_ptr<QTextLayout> TLineView::LayoutOf(qsizetype line) const {
    auto layout = std::make_unique<QTextLayout>(line < LineCount() ? Line(line) : QString(), font(),
                                                viewport());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(TabColumns * CharacterWidth(fontMetrics()));
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine textLine = layout->createLine();
    textLine.setLineWidth(UnlimitedLineWidth);
    textLine.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

// The widest line by its columns: fixed pitch makes that its width, and a
// line that turns out wider when painted widens the range then.
void TLineView::MeasureLines() {
    const qsizetype widest = FLines->WidestColumns(TabColumns);
    // Computed in qsizetype and limited before the cast to int. 100 columns of 8 pixels give 800 +
    // 2 * 4 = 808.
    const qsizetype width = widest * CharacterWidth(fontMetrics()) + 2 * LeftMargin;
    FContentWidth = int(std::min<qsizetype>(width, UnlimitedLineWidth));
}

// Must run after any change to the line count, content width, font or viewport size. With 100
// lines and room for 20 the vertical range is 0 to 80, so the last line stops at the bottom of the
// view. QScrollBar moves a value outside the new range to its nearest end.
void TLineView::UpdateScrollBars() {
    const int visible = VisibleLineCount();
    const qsizetype lastTop = std::max<qsizetype>(0, LineCount() - visible);
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, int(std::min<qsizetype>(lastTop, INT_MAX)));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    horizontal->setRange(0, std::max(0, FContentWidth - width));
    horizontal->setPageStep(std::max(1, width));
    horizontal->setSingleStep(CharacterWidth(fontMetrics()));
}

void TLineView::EnsureVisible(TLinePosition position) {
    QScrollBar* vertical = verticalScrollBar();
    const qsizetype first = FirstVisibleLine();
    const int visible = VisibleLineCount();
    if (position.Line < first)
        vertical->setValue(int(position.Line));
    else if (position.Line >= first + visible)
        vertical->setValue(int(position.Line - visible + 1));

    const int x =
        int(std::lround(LayoutOf(position.Line)->lineAt(0).cursorToX(int(position.Column))));
    // The range has to grow before the value is set, since a scroll bar cuts a value off at its
    // maximum. For x = 900 in a viewport 400 wide the value becomes 508, which puts the cursor at
    // 396, one margin short of the right edge.
    if (x + 2 * LeftMargin > FContentWidth) {
        FContentWidth = x + 2 * LeftMargin;
        UpdateScrollBars();
    }
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    if (x < horizontal->value())
        horizontal->setValue(x);
    else if (x + 2 * LeftMargin > horizontal->value() + width)
        horizontal->setValue(x + 2 * LeftMargin - width);
}

// The line is clamped first because the column's limit is the length of that line. A column equal
// to the length is valid: it is the place after the last character. An empty source gives {0, 0}.
TLinePosition TLineView::Clamped(TLinePosition position) const {
    const qsizetype count = LineCount();
    if (count == 0)
        return {};
    position.Line = std::clamp(position.Line, qsizetype(0), count - 1);
    position.Column = std::clamp(position.Column, qsizetype(0), Line(position.Line).size());
    return position;
}

// Works out where a move leads without changing anything. The line and page moves read FGoalX, so
// Move has to set it beforehand.
TLinePosition TLineView::Moved(TMove move) const {
    const qsizetype last = std::max<qsizetype>(0, LineCount() - 1);
    const qsizetype length = LineCount() > 0 ? Line(FCursor.Line).size() : 0;
    const int column = int(FCursor.Column);
    // Picks the column nearest to the goal; on a line that ends before it, that is the line's end.
    const auto atGoal = [this](qsizetype line) {
        return TLinePosition{line, LayoutOf(line)->lineAt(0).xToCursor(FGoalX)};
    };
    switch (move) {
    case mvPreviousChar:
    case mvPreviousWord:
        if (column > 0)
            return {FCursor.Line,
                    LayoutOf(FCursor.Line)
                        ->previousCursorPosition(column, move == mvPreviousWord
                                                             ? QTextLayout::SkipWords
                                                             : QTextLayout::SkipCharacters)};
        // From column 0 both the character and the word move go to the end of the line above,
        // which steps over just the line break.
        if (FCursor.Line > 0)
            return {FCursor.Line - 1, Line(FCursor.Line - 1).size()};
        return FCursor;
    case mvNextChar:
    case mvNextWord:
        if (column < length)
            return {FCursor.Line,
                    LayoutOf(FCursor.Line)
                        ->nextCursorPosition(column, move == mvNextWord
                                                         ? QTextLayout::SkipWords
                                                         : QTextLayout::SkipCharacters)};
        if (FCursor.Line < last)
            return {FCursor.Line + 1, 0};
        return FCursor;
    case mvPreviousLine:
        return atGoal(std::max<qsizetype>(0, FCursor.Line - 1));
    case mvNextLine:
        return atGoal(std::min(last, FCursor.Line + 1));
    case mvPreviousPage:
        return atGoal(std::max<qsizetype>(0, FCursor.Line - VisibleLineCount()));
    case mvNextPage:
        return atGoal(std::min(last, FCursor.Line + VisibleLineCount()));
    case mvStartOfLine:
        return {FCursor.Line, 0};
    case mvEndOfLine:
        return {FCursor.Line, length};
    case mvStartOfDocument:
        return {};
    case mvEndOfDocument:
        return Clamped({last, LineCount() > 0 ? Line(last).size() : 0});
    }
    return FCursor;
}

void TLineView::Move(TMove move, bool keepAnchor) {
    if (LineCount() == 0)
        return;
    const bool vertical = move == mvPreviousLine || move == mvNextLine || move == mvPreviousPage ||
                          move == mvNextPage;
    // Only the first of a run of vertical moves fixes the goal. Going down from column 40 across a
    // line of 5 characters therefore returns to about column 40 on the next long line.
    if (vertical && FGoalX < 0)
        FGoalX = LayoutOf(FCursor.Line)->lineAt(0).cursorToX(int(FCursor.Column));
    TLinePosition target = Moved(move);
    // Without Shift, an arrow sideways ends a selection at its own side.
    if (!keepAnchor && HasSelection() && move == mvPreviousChar)
        target = std::min(FAnchor, FCursor);
    else if (!keepAnchor && HasSelection() && move == mvNextChar)
        target = std::max(FAnchor, FCursor);
    // A page key turns the view by a page, the cursor with it.
    if (move == mvPreviousPage || move == mvNextPage) {
        QScrollBar* bar = verticalScrollBar();
        const int page = VisibleLineCount();
        // Scrolling before the cursor is placed keeps the cursor at the same height in the view;
        // EnsureVisible alone would scroll just far enough to show it at an edge.
        bar->setValue(bar->value() + (move == mvNextPage ? page : -page));
    }
    // SetCursorPosition resets FGoalX to -1, so the goal is saved across the call and put back for
    // vertical moves.
    const qreal goal = FGoalX;
    SetCursorPosition(target, keepAnchor);
    if (vertical)
        FGoalX = goal;
}

// Looks the key up among the platform's standard bindings, in pairs without and with selection.
// Returns true for a recognised key even if the cursor could not move, so the key does not travel
// on to the parent.
bool TLineView::MoveByKey(QKeyEvent* event) {
    struct TKeyMove {
        QKeySequence::StandardKey Move;
        QKeySequence::StandardKey Select;
        TMove How;
    };
    static const TKeyMove moves[] = {
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, mvPreviousChar},
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, mvNextChar},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, mvPreviousWord},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, mvNextWord},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, mvPreviousLine},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, mvNextLine},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, mvPreviousPage},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, mvNextPage},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, mvStartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, mvEndOfLine},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument,
         mvStartOfDocument},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, mvEndOfDocument},
    };
    for (const TKeyMove& move : moves) {
        if (event->matches(move.Move) || event->matches(move.Select)) {
            Move(move.How, event->matches(move.Select));
            return true;
        }
    }
    return false;
}

// Widens from the clicked place in both directions. In "foo_bar = 1" a click at column 4 selects
// columns 0 to 7.
void TLineView::SelectWordAt(TLinePosition position) {
    position = Clamped(position);
    if (LineCount() == 0)
        return;
    const QString text = Line(position.Line);
    qsizetype start = position.Column;
    qsizetype end = position.Column;
    while (start > 0 && IsWordCharacter(text.at(start - 1)))
        --start;
    while (end < text.size() && IsWordCharacter(text.at(end)))
        ++end;
    // Beside no word character, the single character after the position is taken: column 8 of the
    // same text selects "=". At the end of a line there is none, and the selection stays empty.
    if (start == end && end < text.size())
        ++end;
    // The first call sets the anchor at the start; the second keeps it and leaves the cursor at
    // the end, so a Shift move afterwards extends from there.
    SetCursorPosition({position.Line, start});
    SetCursorPosition({position.Line, end}, true);
}

// Negative for lines above the view. PositionAt does the reverse calculation, so the two must
// change together.
int TLineView::LineTop(qsizetype line) const {
    return TopMargin + int(line - FirstVisibleLine()) * fontMetrics().lineSpacing();
}

int TLineView::TextLeft() const {
    return LeftMargin - horizontalScrollBar()->value();
}

// Fills the selection clipboard known from X11, pasted with the middle button, where the platform
// has one. Mouse selections call this; keyboard selections do not.
void TLineView::CopyToSelectionClipboard() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (HasSelection() && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void TLineView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const qsizetype count = LineCount();
    const qsizetype first = FirstVisibleLine();
    // One line more than the whole ones, to draw the line cut off at the bottom. Without lines
    // this is -1 and the loop does not run.
    const qsizetype last = std::min(count - 1, first + VisibleLineCount());
    const TLinePosition begin = std::min(FAnchor, FCursor);
    const TLinePosition end = std::max(FAnchor, FCursor);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    const int lineHeight = fontMetrics().lineSpacing();
    if (count == 0 && !FPlaceholderText.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect().adjusted(LeftMargin, TopMargin, -LeftMargin, 0),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FPlaceholderText);
        return;
    }
    bool wider = false;
    for (qsizetype line = first; line <= last; ++line) {
        const std::unique_ptr<QTextLayout> layout = LayoutOf(line);
        const QPointF at(TextLeft(), LineTop(line));
        if (FLineBackground) {
            // Takes the text from the layout, which saves reading the line from the source again.
            // The fill comes before selection and text because it would cover them.
            const QBrush background = FLineBackground(line, layout->text());
            if (background.style() != Qt::NoBrush)
                painter.fillRect(QRect(0, int(at.y()), viewport()->width(), lineHeight),
                                 background);
        }
        QList<QTextLayout::FormatRange> ranges;
        const QTextLine textLine = layout->lineAt(0);
        if (HasSelection() && line >= begin.Line && line <= end.Line) {
            const qsizetype from = line == begin.Line ? begin.Column : 0;
            const qsizetype to = line == end.Line ? end.Column : layout->text().size();
            if (to > from)
                ranges.append({int(from), int(to - from), selected});
            // A selected line break shows as a character's width after the line.
            if (line < end.Line)
                painter.fillRect(QRectF(at.x() + textLine.naturalTextWidth(), at.y(),
                                        CharacterWidth(fontMetrics()), lineHeight),
                                 palette().brush(QPalette::Highlight));
        }
        layout->draw(&painter, at, ranges);
        if (hasFocus() && line == FCursor.Line)
            layout->drawCursor(&painter, at, int(FCursor.Column), 1);
        const int width = int(std::ceil(textLine.naturalTextWidth())) + 2 * LeftMargin;
        if (width > FContentWidth) {
            FContentWidth = width;
            wider = true;
        }
    }
    // Done once after the loop, however many of the painted lines were wider than the known
    // content width.
    if (wider)
        UpdateScrollBars();
}

void TLineView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TLineView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // Character width and line spacing both come from the font, so the content width and the
    // ranges are computed anew.
    if (event->type() == QEvent::FontChange) {
        MeasureLines();
        UpdateScrollBars();
        viewport()->update();
    }
}

// The cursor is drawn only while the view has the focus, so gaining or losing it needs a repaint.
void TLineView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TLineView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TLineView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy))
        Copy();
    else if (event->matches(QKeySequence::SelectAll))
        SelectAll();
    else if (!MoveByKey(event))
        return QAbstractScrollArea::keyPressEvent(event);
    event->accept();
}

// With Shift the anchor stays and the selection extends to the click. The flag lets later moves
// select only when the press began in this view.
void TLineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    SetCursorPosition(PositionAt(event->position().toPoint()),
                      event->modifiers().testFlag(Qt::ShiftModifier));
    FSelectingWithMouse = true;
}

void TLineView::mouseMoveEvent(QMouseEvent* event) {
    if (!FSelectingWithMouse || !event->buttons().testFlag(Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(event);
    // Points outside the viewport work too: they map to lines beyond its edge, and
    // SetCursorPosition scrolls those into view.
    SetCursorPosition(PositionAt(event->position().toPoint()), true);
}

void TLineView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !FSelectingWithMouse)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    FSelectingWithMouse = false;
    CopyToSelectionClipboard();
}

// Qt sends this event in place of the second press, so FSelectingWithMouse stays false and moving
// the mouse before the release leaves the word selected.
void TLineView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    SelectWordAt(PositionAt(event->position().toPoint()));
    CopyToSelectionClipboard();
}

// The distances are not needed, because painting takes its coordinates from the scroll bars; a
// full repaint is enough.
void TLineView::scrollContentsBy(int /*dx*/, int /*dy*/) {
    viewport()->update();
}
