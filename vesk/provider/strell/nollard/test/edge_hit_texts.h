#pragma once

// The JSON texts that listener windows receive for known edge hits, byte for
// byte.

namespace Quorvane::Nollard::testing {

// A RIGHT edge at 1919 over rows 0 to 1079 of the monitor (0, 0, 1920,
// 1080), hit at (1919, 540) with Ctrl up: 269 bytes.
constexpr char kRightEdgeHit[] =
    "{\n"
    " \"edge\": {\n"
    "  \"type\": \"RIGHT\",\n"
    "  \"position\": 1919,\n"
    "  \"range\": {\n"
    "   \"min\": 0,\n"
    "   \"max\": 1079\n"
    "  },\n"
    "  \"monitor\": {\n"
    "   \"point\": {\n"
    "    \"x\": 0,\n"
    "    \"y\": 0\n"
    "   },\n"
    "   \"width\": 1920,\n"
    "   \"height\": 1080\n"
    "  }\n"
    " },\n"
    " \"position\": {\n"
    "  \"x\": 1919,\n"
    "  \"y\": 540\n"
    " },\n"
    " \"isCtrlKeyDown\": false\n"
    "}\n";

// A LEFT edge with every number 0 and Ctrl up: 251 bytes.
constexpr char kZeroLeftEdgeHit[] =
    "{\n"
    " \"edge\": {\n"
    "  \"type\": \"LEFT\",\n"
    "  \"position\": 0,\n"
    "  \"range\": {\n"
    "   \"min\": 0,\n"
    "   \"max\": 0\n"
    "  },\n"
    "  \"monitor\": {\n"
    "   \"point\": {\n"
    "    \"x\": 0,\n"
    "    \"y\": 0\n"
    "   },\n"
    "   \"width\": 0,\n"
    "   \"height\": 0\n"
    "  }\n"
    " },\n"
    " \"position\": {\n"
    "  \"x\": 0,\n"
    "  \"y\": 0\n"
    " },\n"
    " \"isCtrlKeyDown\": false\n"
    "}\n";

}  // namespace Quorvane::Nollard::testing
