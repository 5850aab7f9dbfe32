/*
 * Turns the pen's moves into the annotation's drawing data. Move clamps the pen to the client area
 * and extends the current stroke with a segment. StartStroke files that stroke among the closed
 * ones and begins a new one at the pen. BuildStrokeFigures turns the strokes into figures of
 * pieces for drawing. The margin radius and the repaint box are kept inside int32 range.
 */
#include <Highlights/AnnotationStrokes.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Highlights {

namespace {

// Saturates rather than wraps: 3,000,000,000 gives 2,147,483,647.
int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The stroke must not be empty, as front() is read. One segment gives a figure with its start and
// no pieces. Each later segment adds a piece: the midpoint between the previous end and its start,
// then its start.
void AddFigure(const Stroke& stroke, std::vector<StrokeFigure>& figures) {
    StrokeFigure figure;
    figure.startX = stroke.front().startX;
    figure.startY = stroke.front().startY;
    for (size_t i = 0; i + 1 < stroke.size(); ++i) {
        const StrokeSegment& from = stroke[i];
        const StrokeSegment& to = stroke[i + 1];
        figure.pieces.push_back(
            {(from.endX + to.startX) / 2.0f, (from.endY + to.startY) / 2.0f, to.startX, to.startY});
    }
    figures.push_back(std::move(figure));
}

}  // namespace

// An empty current stroke gives no figures at all. Otherwise its figure comes first, then each
// non-empty closed stroke in order.
std::vector<StrokeFigure> BuildStrokeFigures(const Stroke& current,
                                             const std::vector<Stroke>& closed) {
    std::vector<StrokeFigure> figures;
    if (current.empty()) {
        return figures;
    }
    AddFigure(current, figures);
    for (const Stroke& stroke : closed) {
        if (!stroke.empty()) {
            AddFigure(stroke, figures);
        }
    }
    return figures;
}

// For a 1920x1080 monitor at 10 percent: 1080 * 10 / 100 * 0.5 = 54. Fractions are truncated.
int32_t AnnotationMarginRadius(int32_t monitorWidth, int32_t monitorHeight, double sizePercent) {
    const double side = static_cast<double>(std::min(monitorHeight, monitorWidth));
    const double radius = side * sizePercent / 100.0 * 0.5;
    // Also false for NaN.
    if (!(radius > 0.0)) {
        return 0;
    }
    return radius >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                         : static_cast<int32_t>(radius);
}

// Works in int64 so that pen plus or minus margin cannot overflow before clamping. For pen
// (100,50) with margin 10 and previous pen (80,60) with margin 5, the box is left 75, top 40,
// right 110, bottom 65.
ClientBox MoveRepaintBox(PenPoint pen, int32_t margin, PenPoint previousPen,
                         int32_t previousMargin) {
    const int64_t left = std::min(static_cast<int64_t>(pen.x) - margin,
                                  static_cast<int64_t>(previousPen.x) - previousMargin);
    const int64_t top = std::min(static_cast<int64_t>(pen.y) - margin,
                                 static_cast<int64_t>(previousPen.y) - previousMargin);
    const int64_t right = std::max(static_cast<int64_t>(previousPen.x) + previousMargin,
                                   static_cast<int64_t>(pen.x) + margin);
    const int64_t bottom = std::max(static_cast<int64_t>(previousPen.y) + previousMargin,
                                    static_cast<int64_t>(pen.y) + margin);
    return ClientBox{ClampToInt32(left), ClampToInt32(top), ClampToInt32(right),
                     ClampToInt32(bottom)};
}

// On an empty stroke, the first move adds a zero-length segment at the clamped point. Later moves
// join mLastPoint to it.
PenPoint AnnotationStrokes::Move(PenPoint pen, int32_t dx, int32_t dy, int32_t right,
                                 int32_t bottom) {
    int64_t x = static_cast<int64_t>(pen.x) + dx;
    int64_t y = static_cast<int64_t>(pen.y) + dy;
    if (x <= 0) {
        x = 0;
    }
    if (y <= 0) {
        y = 0;
    }
    if (x > right) {
        x = right;
    }
    if (y > bottom) {
        y = bottom;
    }
    const PenPoint moved{ClampToInt32(x), ClampToInt32(y)};
    const float endX = static_cast<float>(moved.x);
    const float endY = static_cast<float>(moved.y);
    const bool empty = mCurrentStroke.empty();
    if (!empty && moved.x == mLastPoint.x && moved.y == mLastPoint.y) {
        // The pen stays where the stroke ends (pinned at an edge, or a move
        // of nothing): a segment would add nothing to the picture but
        // memory and drawing time to every paint.
        return moved;
    }
    const float startX = empty ? endX : static_cast<float>(mLastPoint.x);
    const float startY = empty ? endY : static_cast<float>(mLastPoint.y);
    mCurrentStroke.push_back({startX, startY, endX, endY});
    mLastPoint = moved;
    return moved;
}

void AnnotationStrokes::StartStroke(PenPoint pen) {
    // The current stroke is filed even when empty. clear() gives the moved-from vector a known
    // empty state before reuse.
    mStrokes.push_back(std::move(mCurrentStroke));
    mCurrentStroke.clear();
    mLastPoint = pen;
    const float x = static_cast<float>(pen.x);
    const float y = static_cast<float>(pen.y);
    // A dot at the pen, so the next Move joins from here and IconPoint reports the pen.
    mCurrentStroke.push_back({x, y, x, y});
}

// mLastPoint is kept; the next Move starts a fresh stroke because the current one is empty.
void AnnotationStrokes::Clear() {
    mCurrentStroke.clear();
    mStrokes.clear();
}

// With a stroke, the icon sits at its last end, truncated toward zero, rather than at the pen.
PenPoint AnnotationStrokes::IconPoint(PenPoint pen) const {
    if (mCurrentStroke.empty()) {
        return pen;
    }
    const StrokeSegment& last = mCurrentStroke.back();
    return PenPoint{static_cast<int32_t>(std::trunc(last.endX)),
                    static_cast<int32_t>(std::trunc(last.endY))};
}

}  // namespace Highlights
