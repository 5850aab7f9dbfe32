/*
 * Checks ComputeEdges, which turns a list of monitor rectangles into the edges of one side. It
 * tests fixed layouts against hand-written outlines, invalid input that must raise and leave the
 * output list untouched, and rectangles that must be dropped. It also tests random touching
 * layouts against a brute-force reference. Lines turns an edge list into a comparable, ordered
 * vector, checking on the way that it runs outermost first.
 */
#include <quorvane/strell/compute_edges.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>

namespace {

using quennic::util::Rectangle;
using quorvane::strell::ComputeEdges;
using quorvane::strell::Edge;
using quorvane::strell::EdgeList;

// One expected edge: its line and the monitor it belongs to.
struct Line {
    // The edge's line, x for LEFT and RIGHT and y for TOP and BOTTOM. Min and max bound the rows
    // or columns it covers, both inclusive, so a monitor 1080 pixels high at y 0 gives 0 to 1079.
    std::int32_t position;
    std::int32_t min;
    std::int32_t max;
    Rectangle monitor;
};

std::string Describe(const std::vector<Line>& lines) {
    std::ostringstream text;
    for (const Line& line : lines) {
        text << "  " << line.position << " [" << line.min << ", " << line.max << "] of ("
             << line.monitor.x << ", " << line.monitor.y << ", " << line.monitor.width << ", "
             << line.monitor.height << ")\n";
    }
    return text.str();
}

// The side's edges as lines. Edges with equal positions stand in no defined
// order, so ties are put in range order; the list must otherwise already be
// outermost first.
std::vector<Line> Lines(const EdgeList& edges, std::int32_t type) {
    std::vector<Line> lines;
    for (const auto& edge : edges) {
        EXPECT_EQ(edge->type, type);
        lines.push_back(Line{edge->position, edge->range.min, edge->range.max, edge->monitor});
    }
    // LEFT and TOP lists must run by ascending position, since smaller is further out; RIGHT and
    // BOTTOM lists run descending. The order is checked before the sort can hide it.
    const bool ascending = type == Edge::LEFT || type == Edge::TOP;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(ascending ? lines[i - 1].position <= lines[i].position
                              : lines[i - 1].position >= lines[i].position)
            << "not outermost first:\n"
            << Describe(lines);
    }
    // Stable, so lines equal in both position and min keep their relative order.
    std::stable_sort(lines.begin(), lines.end(), [ascending](const Line& a, const Line& b) {
        if (a.position != b.position) {
            return ascending ? a.position < b.position : a.position > b.position;
        }
        return a.min < b.min;
    });
    return lines;
}

// Needed by the vector comparison in the layout test; the monitor must match too.
bool operator==(const Line& a, const Line& b) {
    return a.position == b.position && a.min == b.min && a.max == b.max && a.monitor == b.monitor;
}

struct Layout {
    const char* name;
    std::vector<Rectangle> monitors;
    std::vector<Line> left, right, top, bottom;
};

// Each layout gives the expected lines of all four sides. In wide above narrow, the narrow
// monitor's bottom is 1080 + 1080 - 1 = 2159 over columns 960 to 2879. The wide monitor keeps
// bottom edges at 1079 only where nothing lies below it: 0 to 959 and 2880 to 3839.
TEST(ComputeEdges, Layouts_GiveTheOutlineOfEachSide) {
    const Rectangle one{0, 0, 1920, 1080};
    const Rectangle a{0, 0, 1920, 1080}, b{1920, 0, 1920, 1080}, c{3840, 0, 1920, 1080};
    const Rectangle wide{0, 0, 3840, 1080}, narrow{960, 1080, 1920, 1080};
    const Rectangle shortLeft{0, 0, 1920, 1080}, tallRight{1920, 0, 1920, 1440};
    const Rectangle west{-1920, 0, 1920, 1080}, north{0, -1080, 1920, 1080};
    const Layout layouts[] = {
        {"one monitor",
         {one},
         {{0, 0, 1079, one}},
         {{1919, 0, 1079, one}},
         {{0, 0, 1919, one}},
         {{1079, 0, 1919, one}}},
        {"three in a row",
         {b, c, a},
         {{0, 0, 1079, a}},
         {{5759, 0, 1079, c}},
         {{0, 0, 1919, a}, {0, 1920, 3839, b}, {0, 3840, 5759, c}},
         {{1079, 0, 1919, a}, {1079, 1920, 3839, b}, {1079, 3840, 5759, c}}},
        {"wide above narrow",
         {wide, narrow},
         {{0, 0, 1079, wide}, {960, 1080, 2159, narrow}},
         {{3839, 0, 1079, wide}, {2879, 1080, 2159, narrow}},
         {{0, 0, 3839, wide}},
         {{2159, 960, 2879, narrow}, {1079, 0, 959, wide}, {1079, 2880, 3839, wide}}},
        {"taller neighbour on the right",
         {shortLeft, tallRight},
         {{0, 0, 1079, shortLeft}, {1920, 1080, 1439, tallRight}},
         {{3839, 0, 1439, tallRight}},
         {{0, 0, 1919, shortLeft}, {0, 1920, 3839, tallRight}},
         {{1439, 1920, 3839, tallRight}, {1079, 0, 1919, shortLeft}}},
        {"monitors left of and above the primary",
         {one, west, north},
         {{-1920, 0, 1079, west}, {0, -1080, -1, north}},
         {{1919, -1080, -1, north}, {1919, 0, 1079, one}},
         {{-1080, 0, 1919, north}, {0, -1920, -1, west}},
         {{1079, -1920, -1, west}, {1079, 0, 1919, one}}},
        {"the same monitor twice",
         {one, one},
         {{0, 0, 1079, one}},
         {{1919, 0, 1079, one}},
         {{0, 0, 1919, one}},
         {{1079, 0, 1919, one}}},
    };
    for (const Layout& layout : layouts) {
        const std::vector<Line>* expected[] = {&layout.left, &layout.right, &layout.top,
                                               &layout.bottom};
        // Indexing expected by type requires the side constants to run 0 to 3 in the order left,
        // right, top, bottom.
        for (std::int32_t type = Edge::LEFT; type <= Edge::BOTTOM; ++type) {
            EdgeList edges;
            ComputeEdges(layout.monitors, type, edges);
            const std::vector<Line> actual = Lines(edges, type);
            EXPECT_TRUE(actual == *expected[type])
                << layout.name << ", side " << type << ":\n got\n"
                << Describe(actual) << " expected\n"
                << Describe(*expected[type]);
        }
    }
}

// A first call fills the list with one edge, and the failing calls must keep that exact Edge
// object, not just an equal one. An empty monitor list raises an invalid parameter; a side outside
// LEFT to BOTTOM raises a format error naming it.
TEST(ComputeEdges, EmptyLayoutOrUnknownSide_RaisesAndLeavesTheListAlone) {
    EdgeList edges;
    ComputeEdges({{0, 0, 800, 600}}, Edge::TOP, edges);
    ASSERT_EQ(edges.size(), 1u);
    const Edge* before = edges[0].Get();

    EXPECT_TRUE(
        quennic::testing::RaisesInvalidParameter([&] { ComputeEdges({}, Edge::TOP, edges); }));
    EXPECT_TRUE(quennic::testing::RaisesFormatError(
        [&] {
            ComputeEdges({{0, 0, 800, 600}}, 4, edges);
        },
        "Unknown edge type: 4"));
    EXPECT_TRUE(quennic::testing::RaisesFormatError(
        [&] {
            ComputeEdges({{0, 0, 800, 600}}, -1, edges);
        },
        "Unknown edge type: -1"));
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0].Get(), before);
}

TEST(ComputeEdges, EmptyOrOverflowingRectangles_AreLeftOut) {
    // Their ranges would run backwards; clipping against such a range never
    // ends.
    const std::int32_t far = std::numeric_limits<std::int32_t>::max() - 10;
    EdgeList edges;
    // The far monitor's x + width exceeds the int32 range, so it is dropped along with the
    // zero-width and zero-height ones, leaving only columns 0 to 1919.
    ComputeEdges({{0, 0, 0, 1080}, {0, 0, 1920, 1080}, {100, 0, 1920, 0}, {far, 0, 100, 1080}},
                 Edge::TOP, edges);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0]->range.max, 1919);
    // When every rectangle is dropped, the call raises as for an empty list.
    EXPECT_TRUE(quennic::testing::RaisesInvalidParameter([&] {
        ComputeEdges({{0, 0, 0, 0}}, Edge::LEFT, edges);
    }));
}

// Random layouts of monitors that touch one another (and may overlap).
std::vector<Rectangle> RandomLayout(std::mt19937& random) {
    // Starts from one monitor at the origin and adds up to five more, each flush against a
    // randomly chosen earlier monitor on a random side.
    std::uniform_int_distribution<int> count(1, 6);
    std::uniform_int_distribution<std::uint32_t> size(480, 3840);
    std::uniform_int_distribution<int> side(0, 3);
    std::vector<Rectangle> monitors{{0, 0, size(random), size(random)}};
    const int n = count(random);
    while (static_cast<int>(monitors.size()) < n) {
        // The anchor is a reference into monitors; it is used only before push_back can reallocate
        // the vector.
        const Rectangle& anchor = monitors[random() % monitors.size()];
        Rectangle next{0, 0, size(random), size(random)};
        // The slide keeps at least one shared row or column. For an anchor at y 0 with height 1080
        // and a new height of 1440, y is drawn from -1439 to 1079.
        std::uniform_int_distribution<std::int32_t> slideX(
            anchor.x - static_cast<std::int32_t>(next.width) + 1,
            anchor.x + static_cast<std::int32_t>(anchor.width) - 1);
        std::uniform_int_distribution<std::int32_t> slideY(
            anchor.y - static_cast<std::int32_t>(next.height) + 1,
            anchor.y + static_cast<std::int32_t>(anchor.height) - 1);
        switch (side(random)) {
            case 0:  // left of the anchor
                next.x = anchor.x - static_cast<std::int32_t>(next.width);
                next.y = slideY(random);
                break;
            case 1:  // right
                next.x = anchor.x + static_cast<std::int32_t>(anchor.width);
                next.y = slideY(random);
                break;
            case 2:  // above
                next.y = anchor.y - static_cast<std::int32_t>(next.height);
                next.x = slideX(random);
                break;
            default:  // below
                next.y = anchor.y + static_cast<std::int32_t>(anchor.height);
                next.x = slideX(random);
                break;
        }
        monitors.push_back(next);
    }
    return monitors;
}

// The outermost coordinate toward side among the monitors that cover the
// given row (LEFT, RIGHT) or column (TOP, BOTTOM), or nothing.
bool Outermost(const std::vector<Rectangle>& monitors, std::int32_t type, std::int64_t along,
               std::int64_t& outermost) {
    // Brute force over all monitors, in 64 bits so that x + width - 1 cannot overflow. Coverage is
    // half-open: start is included and start + length is not. The first covering monitor sets the
    // value, and later ones replace it only when further out.
    bool found = false;
    for (const Rectangle& m : monitors) {
        const bool vertical = type == Edge::LEFT || type == Edge::RIGHT;
        const std::int64_t start = vertical ? m.y : m.x;
        const std::int64_t length = vertical ? m.height : m.width;
        if (along < start || along >= start + length) {
            continue;
        }
        std::int64_t line = 0;
        switch (type) {
            case Edge::LEFT:
                line = m.x;
                break;
            case Edge::RIGHT:
                line = std::int64_t{m.x} + m.width - 1;
                break;
            case Edge::TOP:
                line = m.y;
                break;
            default:
                line = std::int64_t{m.y} + m.height - 1;
                break;
        }
        const bool outer =
            type == Edge::LEFT || type == Edge::TOP ? line < outermost : line > outermost;
        if (!found || outer) {
            outermost = line;
            found = true;
        }
    }
    return found;
}

TEST(ComputeEdges, RandomTouchingLayouts_EveryCoveredRowHasOneEdgeAtTheOutermostLine) {
    // A fixed seed makes every run draw the same 300 layouts, so a failing round can be repeated.
    std::mt19937 random(20261213);
    for (int round = 0; round < 300; ++round) {
        const std::vector<Rectangle> monitors = RandomLayout(random);
        for (std::int32_t type = Edge::LEFT; type <= Edge::BOTTOM; ++type) {
            EdgeList edges;
            ComputeEdges(monitors, type, edges);
            for (std::size_t i = 0; i < edges.size(); ++i) {
                // Each range must be non-empty, and no two ranges of one side may share a row or
                // column.
                ASSERT_LE(edges[i]->range.min, edges[i]->range.max);
                for (std::size_t j = i + 1; j < edges.size(); ++j) {
                    ASSERT_TRUE(edges[i]->range.max < edges[j]->range.min ||
                                edges[j]->range.max < edges[i]->range.min)
                        << "ranges of one side overlap in round " << round;
                }
            }
            // Rows (columns) worth probing: each monitor's first and last and
            // the ones just outside.
            std::vector<std::int64_t> probes;
            // Probing start - 1 and end + 1 checks that no edge reaches past the monitors; the
            // inner probes check that each covered row has its edge.
            for (const Rectangle& m : monitors) {
                const bool vertical = type == Edge::LEFT || type == Edge::RIGHT;
                const std::int64_t start = vertical ? m.y : m.x;
                const std::int64_t end = start + (vertical ? m.height : m.width) - 1;
                probes.insert(probes.end(), {start - 1, start, start + 1, end - 1, end, end + 1});
            }
            for (const std::int64_t along : probes) {
                std::int64_t outermost = 0;
                const bool covered = Outermost(monitors, type, along, outermost);
                int holders = 0;
                for (const auto& edge : edges) {
                    if (edge->range.min <= along && along <= edge->range.max) {
                        ++holders;
                        EXPECT_EQ(edge->position, outermost)
                            << "round " << round << ", side " << type << ", at " << along;
                    }
                }
                // Exactly one edge must hold a covered row, at the outermost line; an uncovered
                // row must have none.
                EXPECT_EQ(holders, covered ? 1 : 0)
                    << "round " << round << ", side " << type << ", at " << along;
            }
        }
    }
}

}  // namespace
