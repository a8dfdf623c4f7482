#pragma once

// The RS-274X programs the writer makes, read back independently of it for the tests: the
// region statements with their polarity and contours, each contour's corners in file units,
// and what the file's syntax breaks of the rules the writer keeps (a move with both
// coordinates, then draws that each give the one coordinate that changes, back to the start).

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "outline_oracle.h"

namespace plotwick::conversion::testing {

struct ReadContour {
    std::vector<std::pair<std::int64_t, std::int64_t>>
        points;  // nanometres, closing point included
};

struct ReadStatement {
    bool dark = true;
    int level = 0;  // how many polarity records came before it: one run of regions per level
    std::vector<ReadContour> contours;
};

struct ReadProgram {
    std::vector<std::string> header;  // the records before the first polarity statement
    std::vector<ReadStatement> statements;
    std::string signature;  // the .MD5 record, or ""
    std::string problem;    // the first rule broken, or ""
};

inline ReadProgram readProgram(const std::string& text) {
    ReadProgram program;
    std::istringstream lines(text);
    std::string line;
    bool dark = true;
    int level = 0;
    bool inRegion = false;
    bool seenRegions = false;
    std::int64_t x = 0, y = 0;
    const auto fail = [&](const std::string& why) {
        if (program.problem.empty())
            program.problem = why + ": '" + line + "'";
    };
    while (std::getline(lines, line)) {
        if (line.empty() || line.back() != '\r') {
            fail("a record without CR LF");
            continue;
        }
        line.pop_back();
        // The file's signature stands between the last region and the end.
        if (line.starts_with("G04 #@! TF.MD5,") || line.starts_with("%TF.MD5,")) {
            program.signature = line;
            continue;
        }
        if (line == "%LPD*%" || line == "%LPC*%") {
            dark = line == "%LPD*%";
            ++level;
            seenRegions = true;
            continue;
        }
        if (!seenRegions) {
            program.header.push_back(line);
            continue;
        }
        if (line == "G36*") {
            inRegion = true;
            program.statements.push_back({dark, level, {}});
            continue;
        }
        if (line == "G37*") {
            inRegion = false;
            continue;
        }
        if (line == "M02*")
            continue;
        if (!inRegion) {
            fail("a record outside a region statement");
            continue;
        }
        // X<digits>Y<digits>D02* or X<digits>D01* or Y<digits>D01*.
        std::size_t at = 0;
        int given = 0;
        bool gaveX = false;
        while (at < line.size() && (line[at] == 'X' || line[at] == 'Y')) {
            const char axis = line[at];
            std::size_t end = at + 1;
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
                ++end;
            if (end == at + 1 || line[at + 1] == '0') {
                fail("a coordinate with no digits or a leading zero");
                break;
            }
            (axis == 'X' ? x : y) = std::stoll(line.substr(at + 1, end - at - 1));
            gaveX = gaveX || axis == 'X';
            ++given;
            at = end;
        }
        const std::string operation = line.substr(at);
        auto& contours = program.statements.back().contours;
        if (operation == "D02*") {
            if (given != 2)
                fail("a move without both coordinates");
            contours.push_back({{{x, y}}});
        } else if (operation == "D01*") {
            if (given != 1)
                fail("a draw that does not give exactly one coordinate");
            if (contours.empty()) {
                fail("a draw before any move");
                continue;
            }
            auto& points = contours.back().points;
            if (points.back() == std::pair{x, y})
                fail("a draw of zero length");
            points.emplace_back(x, y);
        } else {
            fail("an unknown record");
        }
    }
    for (const auto& statement : program.statements) {
        for (const auto& contour : statement.contours) {
            if (contour.points.size() < 5 || contour.points.front() != contour.points.back())
                fail("a contour not closed on its start");
        }
    }
    return program;
}

// The statements' contours as outlines on the pixel lattice (see Corner), each at the level
// of its statement. `halfPitch` in nanometres.
inline std::vector<TracedOutline> latticeOutlines(const ReadProgram& program,
                                                  std::int64_t halfPitch, std::string& problem) {
    std::vector<TracedOutline> outlines;
    for (std::size_t s = 0; s < program.statements.size(); ++s) {
        for (const auto& contour : program.statements[s].contours) {
            TracedOutline outline{program.statements[s].level, {}};
            for (std::size_t i = 0; i + 1 < contour.points.size(); ++i) {
                const auto [nx, ny] = contour.points[i];
                if (nx % halfPitch != 0 || ny % halfPitch != 0 || (nx / halfPitch) % 2 != 1 ||
                    (ny / halfPitch) % 2 != 1 || ny / halfPitch < 3) {
                    problem = "a corner off the pixel edges";
                    return {};
                }
                outline.corners.push_back({std::int32_t((nx / halfPitch - 1) / 2),
                                           std::int32_t((ny / halfPitch - 3) / 2)});
            }
            outlines.push_back(outline);
        }
    }
    return outlines;
}

// The program painted as a reader draws it: statement after statement, each contour filled
// dark or cleared over the pixels whose centres it encloses.
inline Grid paintProgram(const ReadProgram& program, std::int64_t halfPitch, std::int32_t width,
                         std::int32_t height, std::string& problem) {
    std::vector<TracedOutline> outlines = latticeOutlines(program, halfPitch, problem);
    // paint() takes odd levels as dark: number the statements so that each keeps its own
    // polarity and its place in the order.
    int level = 0;
    std::size_t next = 0;
    for (std::size_t s = 0; s < program.statements.size(); ++s) {
        if (s == 0 || program.statements[s].level != program.statements[s - 1].level)
            ++level;
        if ((level % 2 == 1) != program.statements[s].dark)
            ++level;
        for (std::size_t c = 0; c < program.statements[s].contours.size() && next < outlines.size();
             ++c)
            outlines[next++].level = level;
    }
    return paint(outlines, width, height);
}

}  // namespace plotwick::conversion::testing
