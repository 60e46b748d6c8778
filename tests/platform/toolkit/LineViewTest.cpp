/*
 * Checks a scrolling text view from outside: lines go in through a source object, key and mouse
 * events or direct calls act on the view, and the results are read back as cursor, anchor,
 * selected text, scroll position, clipboard or painted pixels. The fixture builds a new view for
 * each test and has it on screen before the test body runs, so no cursor or selection carries
 * over. A test sets its lines first, since expected positions follow from their lengths. Because
 * the source counts its reads, a test can also tell how many lines a repaint asked for. A
 * QApplication must exist before the fixture is built, as it holds a widget.
 */
#include "platform/toolkit/LineView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Lines made when asked for, counting how often that happens.
class TCountedLines final : public TLineSource {
public:
    explicit TCountedLines(std::vector<QString> lines)
        : FLines(std::move(lines)) {}
    qsizetype LineCount() const override { return qsizetype(FLines.size()); }
    QString Line(qsizetype index) const override {
        ++Reads;
        // at() throws for an index outside the lines, and a negative one becomes huge in the cast,
        // so a wrong request from the view shows up instead of reading stray memory.
        return FLines.at(std::size_t(index));
    }
    // Mutable because Line() is const; tests reset and read it through the pointer that Show()
    // returns.
    mutable qsizetype Reads = 0;

private:
    std::vector<QString> FLines;
};

std::vector<QString> NumberedLines(int count) {
    std::vector<QString> lines;
    lines.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        lines.push_back(QStringLiteral("line %1").arg(i));
    return lines;
}

// Puts a break between lines and none after the last, the form expected of copied text. An empty
// line leaves two breaks in a row.
QString Joined(const std::vector<QString>& lines) {
    QStringList list(lines.begin(), lines.end());
    return list.join(u'\n');
}

class LineView : public ::testing::Test {
protected:
    // A failed ASSERT here also keeps the test body from running, so no test works on a window
    // that was never exposed.
    void SetUp() override {
        FView.resize(320, 200);
        FView.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FView));
        FView.activateWindow();
        FView.setFocus();
    }
    // The view shares the source with the caller. A test that ignores the result leaves the view
    // as its owner.
    std::shared_ptr<TCountedLines> Show(std::vector<QString> lines) {
        auto source = std::make_shared<TCountedLines>(std::move(lines));
        FView.SetLines(source);
        return source;
    }
    // Keys go to the view itself, while the mouse tests address its viewport, whose coordinates
    // At() gives.
    void Keys(const std::vector<QKeyCombination>& keys) {
        for (const QKeyCombination key : keys)
            QTest::keyClick(&FView, key.key(), key.keyboardModifiers());
    }
    QPoint At(TLinePosition position) const { return FView.CursorRect(position).center(); }

    TLineView FView;
};

// The lengths are 10, 5, 0 and 13, and the expected columns below depend on them. The empty line
// is there for the cases that cross it.
const std::vector<QString> Words = {QStringLiteral("alpha beta"), QStringLiteral("gamma"),
                                    QString(), QStringLiteral("delta epsilon")};

TEST_F(LineView, ShowsTheLinesInTheSystemsFixedPitchFont) {
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // QFontInfo describes the font really in use, not the one asked for, so both sides are
    // compared after font matching.
    EXPECT_EQ(QFontInfo(FView.font()).family(), QFontInfo(fixed).family());
    EXPECT_TRUE(QFontInfo(FView.font()).fixedPitch());
    EXPECT_EQ(FView.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(FView.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(LineView, PaintsOnlyTheLinesInSight) {
    const auto source = Show(NumberedLines(100000));
    // Drops the reads made while the lines were set. repaint() paints at once, so the count is
    // complete when it is checked.
    source->Reads = 0;
    FView.viewport()->repaint();
    EXPECT_GT(source->Reads, 0);
    // The one extra read allows for a line cut off at the bottom edge, which VisibleLineCount()
    // leaves out.
    EXPECT_LE(source->Reads, FView.VisibleLineCount() + 1);
}

// Whether any pixel of the rows from top to bottom (excluded) differs from
// the view's background.
bool PaintedBetween(const QImage& image, int top, int bottom, QRgb background) {
    // Rows outside the image are cut off, and an empty range gives false.
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                return true;
        }
    }
    return false;
}

TEST_F(LineView, PaintsTheLastLineThatIsOnlyPartlyInSight) {
    Show(NumberedLines(100));
    // Room for three whole lines and the upper half of a fourth.
    const int spacing = FView.fontMetrics().lineSpacing();
    const int partTop = FView.CursorRect({3, 0}).top();
    // View height minus viewport height is what the frame and scroll bar take. With a spacing of
    // 16 and partTop at 48, the viewport becomes 56 high: three whole lines and 8 pixels of the
    // fourth.
    FView.resize(FView.width(),
                 FView.height() - FView.viewport()->height() + partTop + spacing / 2);
    // Both conditions must hold before the pixels mean anything; otherwise the rows examined below
    // would not be those of the cut-off line.
    ASSERT_EQ(FView.VisibleLineCount(), 3);
    ASSERT_EQ(FView.CursorRect({3, 0}).top(), partTop);

    const QImage image = FView.viewport()->grab().toImage();
    const QRgb background = FView.palette().color(QPalette::Base).rgb();
    EXPECT_TRUE(PaintedBetween(image, partTop, image.height(), background));
    // The same for the whole line above it, so that the check sees text at all.
    EXPECT_TRUE(PaintedBetween(image, partTop - spacing, partTop, background));
}

TEST_F(LineView, TheScrollRangesReachTheLastLineAndTheEndOfTheWidestOne) {
    std::vector<QString> lines = NumberedLines(100000);
    lines[5000] = QString(300, u'x');
    // Tabs count as far as they may reach.
    lines[7000] = QStringLiteral(
        "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tx");
    Show(lines);
    const int visible = FView.VisibleLineCount();
    // The vertical bar counts lines, so its largest value is the first visible line when the last
    // one is at the bottom.
    EXPECT_EQ(FView.verticalScrollBar()->maximum(), 100000 - visible);
    const int charWidth = FView.fontMetrics().horizontalAdvance(QLatin1Char('x'));
    // The horizontal bar counts pixels. 321 columns are 40 tabs of 8 plus the x, more than the 300
    // of the other long line.
    EXPECT_GE(FView.horizontalScrollBar()->maximum() + FView.viewport()->width(), 321 * charWidth);

    Keys({Qt::ControlModifier | Qt::Key_End});
    EXPECT_EQ(FView.FirstVisibleLine(), 100000 - visible);
    EXPECT_EQ(FView.CursorPosition(), (TLinePosition{99999, 10}));
    Keys({Qt::ControlModifier | Qt::Key_Home});
    EXPECT_EQ(FView.FirstVisibleLine(), 0);
    EXPECT_EQ(FView.CursorPosition(), (TLinePosition{0, 0}));

    // The end of the widest line can be scrolled into sight.
    FView.SetCursorPosition({5000, 300});
    EXPECT_TRUE(FView.viewport()->rect().contains(FView.CursorRect({5000, 300})));
    EXPECT_GT(FView.horizontalScrollBar()->value(), 0);
}

// Cursor and Selected are the state after all Keys, starting from the top of Words; an empty
// Selected means no selected text.
struct TKeyCase {
    const char* Name;
    std::vector<QKeyCombination> Keys;
    TLinePosition Cursor;
    const char* Selected;
};

// The fixture already derives from Test, so only the parameter interface is added.
class LineViewKeys : public LineView, public ::testing::WithParamInterface<TKeyCase> {};

TEST_P(LineViewKeys, MoveTheCursorAndShiftSelects) {
    Show(Words);
    Keys(GetParam().Keys);
    EXPECT_EQ(FView.CursorPosition(), GetParam().Cursor);
    EXPECT_EQ(FView.SelectedText(), QString::fromUtf8(GetParam().Selected));
}

constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;

// Example for the remembered column: End and Left give column 9, Down passes through lines of 5
// and 0 characters, and the last line is entered at 9 again. In LeftEndsASelectionAtItsStart, two
// shifted steps select from 10 back to 8, and the plain Left stays at 8 instead of going on to 7.
// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineViewKeys,
    ::testing::Values(
        TKeyCase{"Right", {Qt::Key_Right, Qt::Key_Right}, {0, 2}, ""},
        TKeyCase{"ShiftRight", {Shift | Qt::Key_Right, Shift | Qt::Key_Right}, {0, 2}, "al"},
        TKeyCase{"ShiftDownTakesTheLineBreak", {Shift | Qt::Key_Down}, {1, 0}, "alpha beta\n"},
        TKeyCase{
            "EndThenShiftCtrlLeft", {Qt::Key_End, Shift | Ctrl | Qt::Key_Left}, {0, 6}, "beta"},
        TKeyCase{"LeftEndsASelectionAtItsStart",
                 {Qt::Key_End, Shift | Qt::Key_Left, Shift | Qt::Key_Left, Qt::Key_Left},
                 {0, 8},
                 ""},
        TKeyCase{"RightAtTheEndOfALineGoesToTheNext", {Qt::Key_End, Qt::Key_Right}, {1, 0}, ""},
        TKeyCase{"DownKeepsItsColumnAcrossShortLines",
                 {Qt::Key_End, Qt::Key_Left, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down},
                 {3, 9},
                 ""},
        TKeyCase{
            "ShiftCtrlHomeFromTheLastLine",
            {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Shift | Ctrl | Qt::Key_Home},
            {0, 0},
            "alpha beta\ngamma\n\nd"},
        TKeyCase{"ShiftCtrlEnd",
                 {Qt::Key_Down, Shift | Ctrl | Qt::Key_End},
                 {3, 13},
                 "gamma\n\ndelta epsilon"},
        TKeyCase{"CtrlA",
                 {Qt::Key_Down, Ctrl | Qt::Key_A},
                 {3, 13},
                 "alpha beta\ngamma\n\ndelta epsilon"},
        TKeyCase{"UpAtTheTopStays", {Qt::Key_Right, Qt::Key_Up}, {0, 1}, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LineView, PageKeysTurnTheViewAndTheCursorByAPage) {
    Show(NumberedLines(1000));
    // With 12 whole lines in sight, the cursor goes to 12, then to 24 with the anchor left at 12,
    // and two plain page-ups bring it back to 0.
    const int page = FView.VisibleLineCount();
    Keys({Qt::Key_PageDown});
    EXPECT_EQ(FView.CursorPosition().Line, page);
    EXPECT_EQ(FView.FirstVisibleLine(), page);
    Keys({Shift | Qt::Key_PageDown});
    EXPECT_EQ(FView.CursorPosition().Line, 2 * page);
    EXPECT_EQ(FView.AnchorPosition().Line, page);
    Keys({Qt::Key_PageUp, Qt::Key_PageUp});
    EXPECT_EQ(FView.CursorPosition().Line, 0);
    EXPECT_EQ(FView.FirstVisibleLine(), 0);
    EXPECT_FALSE(FView.HasSelection());
}

TEST_F(LineView, CtrlCCopiesTheSelectionAndNothingWithoutOne) {
    Show(Words);
    // A known text beforehand shows that copying without a selection leaves the clipboard alone
    // instead of emptying it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    Keys({Ctrl | Qt::Key_C});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    Keys({Ctrl | Qt::Key_A, Ctrl | Qt::Key_C});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Joined(Words));
}

TEST_F(LineView, CopyingAllOfALongTextGivesEveryLine) {
    const std::vector<QString> lines = NumberedLines(20000);
    Show(lines);
    FView.SelectAll();
    FView.Copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Joined(lines));
}

TEST_F(LineView, TheMouseSelectsByDraggingShiftClickAndDoubleClick) {
    Show(Words);
    QTest::mousePress(FView.viewport(), Qt::LeftButton, {}, At({0, 2}));
    QTest::mouseMove(FView.viewport(), At({1, 2}));
    QTest::mouseMove(FView.viewport(), At({3, 3}));
    QTest::mouseRelease(FView.viewport(), Qt::LeftButton, {}, At({3, 3}));
    EXPECT_EQ(FView.SelectedText(), QStringLiteral("pha beta\ngamma\n\ndel"));

    // The plain click drops the dragged selection and sets the anchor at column 1, from which the
    // Shift click then selects up to column 4.
    QTest::mouseClick(FView.viewport(), Qt::LeftButton, {}, At({1, 1}));
    EXPECT_FALSE(FView.HasSelection());
    QTest::mouseClick(FView.viewport(), Qt::LeftButton, Qt::ShiftModifier, At({1, 4}));
    EXPECT_EQ(FView.SelectedText(), QStringLiteral("amm"));

    QTest::mouseDClick(FView.viewport(), Qt::LeftButton, {}, At({3, 8}));
    EXPECT_EQ(FView.SelectedText(), QStringLiteral("epsilon"));
}

TEST_F(LineView, APointBelowTheLastLineMeansTheLastLine) {
    Show(Words);
    // The point is also far right of the text, so the column ends at the line's length, 13.
    const TLinePosition at = FView.PositionAt(QPoint(2000, FView.viewport()->height() - 1));
    EXPECT_EQ(at, (TLinePosition{3, 13}));
}

TEST_F(LineView, NewLinesKeepThePlaceAsFarAsTheyReachAndDropTheSelection) {
    Show(NumberedLines(1000));
    FView.verticalScrollBar()->setValue(500);
    FView.SetCursorPosition({510, 2});
    FView.SetCursorPosition({512, 3}, true);
    Show(NumberedLines(900));
    EXPECT_EQ(FView.FirstVisibleLine(), 500);
    EXPECT_FALSE(FView.HasSelection());
    // Lines let go before others come keep the place as well.
    std::weak_ptr<TCountedLines> dropped = Show(NumberedLines(950));
    FView.DropLines();
    // Only a weak pointer was kept from Show(), so expiry proves that the view let go of the last
    // owner.
    EXPECT_TRUE(dropped.expired());
    Show(NumberedLines(900));
    EXPECT_EQ(FView.FirstVisibleLine(), 500);
    // Line and column outlived the time without lines.
    EXPECT_EQ(FView.CursorPosition(), (TLinePosition{512, 3}));
    Show(NumberedLines(100));
    EXPECT_EQ(FView.FirstVisibleLine(), 100 - FView.VisibleLineCount());
    EXPECT_EQ(FView.CursorPosition(), (TLinePosition{99, 3}));
    FView.SetLines(nullptr);
    EXPECT_EQ(FView.LineCount(), 0);
    EXPECT_EQ(FView.CursorPosition(), (TLinePosition{0, 0}));
    // Moving and selecting must also cope with a view that has no line to stand on.
    Keys({Qt::Key_Down, Ctrl | Qt::Key_End, Ctrl | Qt::Key_A});
    EXPECT_EQ(FView.SelectedText(), QString());
}

} // namespace
