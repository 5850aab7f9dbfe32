#pragma once

// The annotation's strokes apart from its window: the pen point's moves,
// clamped to the window, recorded as segments; strokes closed by a reset;
// and the figures Direct2D draws from them. Client coordinates throughout.

#include <cstdint>
#include <vector>

namespace Highlights {

struct StrokeSegment {
    float startX;
    float startY;
    float endX;
    float endY;
};
using Stroke = std::vector<StrokeSegment>;

struct PenPoint {
    int32_t x;
    int32_t y;
};

// A rectangle in client coordinates, right and bottom exclusive.
struct ClientBox {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// One open, hollow figure: a start point and quadratic pieces through the
// start of each following segment.
struct StrokeFigure {
    struct Piece {
        float controlX;
        float controlY;
        float endX;
        float endY;
    };
    float startX = 0.0f;
    float startY = 0.0f;
    std::vector<Piece> pieces;
};

// The figures of one picture: the current stroke first, then every closed
// stroke that has segments, oldest first. Nothing when the current stroke is
// empty. Each piece of a figure runs to the start of the next segment, with
// its control point midway between the end of one segment and the start of
// the next; so a figure ends at the start of its last segment.
std::vector<StrokeFigure> BuildStrokeFigures(const Stroke& current,
                                             const std::vector<Stroke>& closed);

// Half of sizePercent of the monitor's smaller side, truncated; 0 for sizes
// that give none.
int32_t AnnotationMarginRadius(int32_t monitorWidth, int32_t monitorHeight, double sizePercent);

// The box a move repaints: around both pen points, each grown by its margin.
ClientBox MoveRepaintBox(PenPoint pen, int32_t margin, PenPoint previousPen,
                         int32_t previousMargin);

class AnnotationStrokes {
public:
    // Moves the pen by (dx, dy) and keeps it inside the client rectangle
    // 0 ... right, 0 ... bottom (both edges allowed); records the segment
    // from the last recorded point (a zero-length one when the stroke is
    // empty) to the new pen point; nothing when the stroke is not empty and
    // the new pen point is its last recorded point. Returns the new pen
    // point.
    PenPoint Move(PenPoint pen, int32_t dx, int32_t dy, int32_t right, int32_t bottom);

    // Closes the current stroke, also an empty one, and starts a new one
    // with a zero-length segment at pen.
    void StartStroke(PenPoint pen);

    // Drops every stroke.
    void Clear();

    // Where the pen icon goes: the end of the current stroke, or pen when it
    // is empty.
    PenPoint IconPoint(PenPoint pen) const;

    const Stroke& Current() const noexcept { return mCurrentStroke; }
    const std::vector<Stroke>& Closed() const noexcept { return mStrokes; }
    PenPoint LastPoint() const noexcept { return mLastPoint; }

private:
    PenPoint mLastPoint{0, 0};
    Stroke mCurrentStroke;
    std::vector<Stroke> mStrokes;
};

}  // namespace Highlights
