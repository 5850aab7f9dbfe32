/*
 * Exercises AnnotationStrokes, which keeps pen strokes as lists of segments. Move clamps the pen
 * to the client rectangle and appends a segment from the stroke's last point. StartStroke moves
 * the current stroke into the closed list and opens a new one at a given point, and Clear drops
 * both. BuildStrokeFigures turns the current and closed strokes into drawable figures. IconPoint,
 * AnnotationMarginRadius and MoveRepaintBox give the icon position, a margin scaled by size, and
 * the area to repaint after a move.
 */
#include <Highlights/AnnotationStrokes.h>

#include <gtest/gtest.h>

namespace Highlights {
namespace {

void ExpectSegment(const StrokeSegment& s, float x0, float y0, float x1, float y1) {
    EXPECT_EQ(s.startX, x0);
    EXPECT_EQ(s.startY, y0);
    EXPECT_EQ(s.endX, x1);
    EXPECT_EQ(s.endY, y1);
}

TEST(AnnotationStrokesTest, Move_EmptyStroke_RecordsZeroLengthSegmentAtTheNewPoint) {
    AnnotationStrokes strokes;
    const PenPoint pen = strokes.Move({100, 100}, 10, 5, 1920, 1080);
    EXPECT_EQ(pen.x, 110);
    EXPECT_EQ(pen.y, 105);
    ASSERT_EQ(strokes.Current().size(), 1u);
    // The start point itself is not joined to the stroke.
    ExpectSegment(strokes.Current()[0], 110, 105, 110, 105);
    // From here on, each move joins the previous end point to the new one.
    strokes.Move(pen, 1, 1, 1920, 1080);
    ExpectSegment(strokes.Current()[1], 110, 105, 111, 106);
}

TEST(AnnotationStrokesTest, Move_PastTheEdges_ClampsToTheClientRectangle) {
    struct Case {
        PenPoint from;
        int32_t dx, dy;
        PenPoint expected;
    };
    // Both bounds are inclusive: x stays in 0..1920 and y in 0..1080. The INT32_MIN and INT32_MAX
    // deltas check that huge moves still land exactly on an edge.
    const Case cases[] = {
        {{10, 10}, -50, 0, {0, 10}},
        {{10, 10}, 0, -11, {10, 0}},
        {{10, 10}, 5000, 5000, {1920, 1080}},  // the right and bottom values are allowed
        {{1920, 1080}, 0, 0, {1920, 1080}},
        {{0, 0}, INT32_MIN, INT32_MAX, {0, 1080}},
        {{1900, 5}, INT32_MAX, INT32_MIN, {1920, 0}},
    };
    for (const Case& c : cases) {
        AnnotationStrokes strokes;
        const PenPoint pen = strokes.Move(c.from, c.dx, c.dy, 1920, 1080);
        EXPECT_EQ(pen.x, c.expected.x) << c.dx << "," << c.dy;
        EXPECT_EQ(pen.y, c.expected.y) << c.dx << "," << c.dy;
        // The stored last point must equal what Move returned, so the next move starts from the
        // clamped point.
        EXPECT_EQ(strokes.LastPoint().x, c.expected.x);
    }
}

TEST(AnnotationStrokesTest, Move_PenPinnedAtAnEdge_AddsNoSegment) {
    AnnotationStrokes strokes;
    // 1900 + 30 clamps to 1920, and on an empty stroke this first move records only the
    // zero-length segment.
    PenPoint pen = strokes.Move({1900, 500}, 30, 0, 1920, 1080);  // reaches the right edge
    ASSERT_EQ(strokes.Current().size(), 1u);
    for (int i = 0; i < 1000; ++i) {
        // Each push leaves the clamped point where it was. A move that ends where the stroke
        // already ends records nothing.
        pen = strokes.Move(pen, 10, 0, 1920, 1080);  // pushes against it
    }
    EXPECT_EQ(pen.x, 1920);
    EXPECT_EQ(strokes.Current().size(), 1u) << "a pinned pen grew the stroke";
    pen = strokes.Move(pen, 0, 0, 1920, 1080);
    EXPECT_EQ(strokes.Current().size(), 1u) << "a move of nothing grew the stroke";
    // Leaving the edge records again, from the point where the stroke ended.
    pen = strokes.Move(pen, -20, 10, 1920, 1080);
    ASSERT_EQ(strokes.Current().size(), 2u);
    ExpectSegment(strokes.Current()[1], 1920, 500, 1900, 510);
    // After a reset the new stroke's zero-length start stays its only segment
    // until the pen moves.
    strokes.StartStroke(pen);
    strokes.Move(pen, 0, 0, 1920, 1080);
    EXPECT_EQ(strokes.Current().size(), 1u);
}

TEST(AnnotationStrokesTest, StartStroke_ClosesTheCurrentOneEvenWhenEmpty) {
    AnnotationStrokes strokes;
    strokes.StartStroke({5, 6});
    // Closing an empty current stroke still adds an entry to Closed, so an empty entry appears
    // here.
    ASSERT_EQ(strokes.Closed().size(), 1u);
    EXPECT_TRUE(strokes.Closed()[0].empty());
    ASSERT_EQ(strokes.Current().size(), 1u);
    ExpectSegment(strokes.Current()[0], 5, 6, 5, 6);

    // 5,6 plus 10,0 gives 15,6, inside the 100 by 100 rectangle. That makes two segments, which
    // the next StartStroke closes.
    strokes.Move({5, 6}, 10, 0, 100, 100);
    strokes.StartStroke({50, 60});
    ASSERT_EQ(strokes.Closed().size(), 2u);
    EXPECT_EQ(strokes.Closed()[1].size(), 2u);
    strokes.Clear();
    EXPECT_TRUE(strokes.Closed().empty());
    EXPECT_TRUE(strokes.Current().empty());
}

TEST(AnnotationStrokesTest, BuildStrokeFigures_ThreeMovesAfterReset_RunThroughTheFirstTwo) {
    AnnotationStrokes strokes;
    strokes.StartStroke({10, 10});
    PenPoint pen{10, 10};
    pen = strokes.Move(pen, 10, 0, 100, 100);   // 20, 10
    pen = strokes.Move(pen, 0, 10, 100, 100);   // 20, 20
    pen = strokes.Move(pen, 10, 10, 100, 100);  // 30, 30
    // Current holds four segments: the zero-length one at 10,10 and three moves. The figure keeps
    // three pieces ending at 10,10, then 20,10, then 20,20, one fewer than the segments, so 30,30
    // is not drawn yet.
    const auto figures = BuildStrokeFigures(strokes.Current(), strokes.Closed());
    ASSERT_EQ(figures.size(), 1u);
    const StrokeFigure& figure = figures[0];
    EXPECT_EQ(figure.startX, 10);
    EXPECT_EQ(figure.startY, 10);
    ASSERT_EQ(figure.pieces.size(), 3u);
    EXPECT_EQ(figure.pieces[0].endX, 10);
    EXPECT_EQ(figure.pieces[1].endX, 20);
    EXPECT_EQ(figure.pieces[1].endY, 10);
    EXPECT_EQ(figure.pieces[2].endX, 20);
    EXPECT_EQ(figure.pieces[2].endY, 20);
    // Segments join end to start, so each control point lies on the way.
    EXPECT_EQ(figure.pieces[2].controlX, 20);
    EXPECT_EQ(figure.pieces[2].controlY, 20);
    // The icon sits at the newest point, which the figure reaches only with
    // the next move.
    const PenPoint icon = strokes.IconPoint({0, 0});
    EXPECT_EQ(icon.x, 30);
    EXPECT_EQ(icon.y, 30);
}

TEST(AnnotationStrokesTest, BuildStrokeFigures_CurrentFirstThenNonEmptyClosedStrokes) {
    // A one-segment stroke gives a figure with no pieces, and the two-segment closed stroke gives
    // one piece. The empty closed strokes give no figure at all.
    Stroke current{{1, 1, 1, 1}};
    std::vector<Stroke> closed{{}, {{7, 7, 7, 7}, {7, 7, 9, 9}}, {}};
    const auto figures = BuildStrokeFigures(current, closed);
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0].startX, 1);
    EXPECT_TRUE(figures[0].pieces.empty());
    EXPECT_EQ(figures[1].startX, 7);
    EXPECT_EQ(figures[1].pieces.size(), 1u);
    // Nothing at all while the current stroke is empty.
    EXPECT_TRUE(BuildStrokeFigures({}, closed).empty());
}

TEST(AnnotationStrokesTest, IconPoint_EmptyStroke_IsThePen) {
    AnnotationStrokes strokes;
    // With no segments there is no newest point, so the pen passed in comes back unchanged.
    const PenPoint icon = strokes.IconPoint({44, 55});
    EXPECT_EQ(icon.x, 44);
    EXPECT_EQ(icon.y, 55);
}

TEST(AnnotationStrokesTest, MarginAndRepaintBox) {
    EXPECT_EQ(AnnotationMarginRadius(1920, 1080, 1.0), 5);
    EXPECT_EQ(AnnotationMarginRadius(1920, 1080, 20.0), 108);
    EXPECT_EQ(AnnotationMarginRadius(1920, 1080, 0.0), 0);
    // The box covers each point grown by its own radius: left 90-8=82, top 50-5=45, right
    // 100+5=105, bottom 70+8=78.
    const ClientBox box = MoveRepaintBox({100, 50}, 5, {90, 70}, 8);
    EXPECT_EQ(box.left, 82);
    EXPECT_EQ(box.top, 45);
    EXPECT_EQ(box.right, 105);
    EXPECT_EQ(box.bottom, 78);
}

}  // namespace
}  // namespace Highlights
