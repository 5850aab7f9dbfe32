#pragma once

// The cursor highlight: the system cursor itself is the highlight. Starting it
// puts the cursor at the highlight start point; moves are injected as
// relative mouse input; ending it hands the cursor position back as the next
// start point. No window, no thread: everything runs on the main thread.

#include <windows.h>

#include <atomic>
#include <memory>

#include <Highlights/CursorPlaneApi.h>

namespace Highlights {

class CursorPlane : public CursorPlaneApi {
public:
    // The one plane; a new one only when the last has ended.
    static std::shared_ptr<CursorPlane> GetInstance();

    CursorPlane();
    ~CursorPlane() override;
    CursorPlane(const CursorPlane&) = delete;
    CursorPlane& operator=(const CursorPlane&) = delete;

    bool IsActive() override;
    bool ShowSync(DisplaysPtr displays, double ignoredSize, unsigned ignoredColour) override;
    void UpdatePositionDelta(bool keepCursor, int dx, int dy) override;
    void SetSize(unsigned ignored) override;
    bool DestroySync() override;

    // For tests: where the plane believes the cursor is (the start point plus
    // every delta since).
    POINT CursorPointForTesting() const { return mCursorPoint; }

private:
    std::atomic<bool> mActive;
    POINT mCursorPoint;
    DisplaysPtr mDisplays;
};

}  // namespace Highlights
