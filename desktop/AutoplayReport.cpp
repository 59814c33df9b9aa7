/*
 * Turns the counts gathered for each level into text: a progress line, a JSON report and an SVG
 * plot, plus the function that puts such text into a file. The builders return strings and touch
 * neither files nor shared state, so they can be called in any order. Both reports take the
 * outcomes in the order given and split them by the ok flag: the JSON lists failures separately,
 * while the plot leaves them out. The small helpers at the top fix how numbers, times and shares
 * look.
 */
#include "AutoplayReport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
            out += escaped;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + "\"";
}

std::string number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Rounds to the nearest second, then shows the two largest units: 65 gives "1m05s" and 3725 gives
// "1h02m", the odd seconds dropped.
std::string duration(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ldh%02ldm", s / 3600, (s / 60) % 60);
    else if (s >= 60)
        std::snprintf(text, sizeof text, "%ldm%02lds", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lds", s);
    return text;
}

// An empty whole gives 0 rather than a division by zero, so a level without plays still prints a
// valid number.
double share(int part, int whole) { return whole > 0 ? static_cast<double>(part) / whole : 0.0; }

} // namespace

namespace autoplay {

std::string progressLine(long playsDone, long playsTotal, int levelsDone, int levelsTotal, double elapsedSeconds,
                         int width) {
    // The cap at 1 also keeps the bar arithmetic below from going negative, which the casts to
    // size_t would turn into an enormous length.
    const double fraction = playsTotal > 0 ? std::min(1.0, static_cast<double>(playsDone) / playsTotal) : 1.0;
    std::string tail = "  " + std::to_string(static_cast<int>(fraction * 100)) + "%  " + std::to_string(levelsDone) +
                       "/" + std::to_string(levelsTotal) + " levels  " + std::to_string(playsDone) + "/" +
                       std::to_string(playsTotal) + " plays  ";
    // Assumes the remaining plays run at the average pace so far: 30 seconds at a quarter done
    // gives 30 * 0.75 / 0.25, so "1m30s left". The test for playsDone keeps the divisor above
    // zero. Once complete, the line shows the time taken instead.
    if (playsDone > 0 && fraction < 1.0)
        tail += duration(elapsedSeconds * (1.0 - fraction) / fraction) + " left";
    else if (playsDone == 0)
        tail += "estimating";
    else
        tail += duration(elapsedSeconds);
    // The 3 covers the two brackets and one spare column. With 80 columns and a tail of 45 the bar
    // gets 32. The floor of 10 wins over the width, so on a narrow terminal the line can be longer
    // than asked.
    const int barWidth = std::max(10, std::min(40, width - static_cast<int>(tail.size()) - 3));
    const int filled = static_cast<int>(fraction * barWidth);
    return "[" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(barWidth - filled), '-') +
           "]" + tail;
}

std::string jsonReport(const std::vector<LevelOutcome>& outcomes, long seed, int plays) {
    std::string out = "{\n  \"seed\": " + std::to_string(seed) + ",\n  \"playsPerLevel\": " + std::to_string(plays) +
                      ",\n  \"levels\": [";
    // Puts the comma before each entry except the first, since JSON allows none after the last. It
    // also tells the closing text below whether the array stayed empty and can close on the same
    // line.
    bool first = true;
    for (const LevelOutcome& o : outcomes) {
        if (!o.ok) continue;
        const AIParamInfo& i = o.info;
        out += first ? "\n" : ",\n";
        first = false;
        // The rate is a fraction, not a percentage: 3 wins in 8 plays print as 0.3750. The means
        // guard against zero plays themselves, and nTime is divided by 1000 to give seconds.
        out += "    {\"level\": " + std::to_string(o.level) + ", \"plays\": " + std::to_string(i.nTotalNum) +
               ", \"wins\": " + std::to_string(i.nWin) + ", \"winsAtAll\": " + std::to_string(i.nWonAny) +
               ", \"stars\": [" + std::to_string(i.n0Stars) + ", " + std::to_string(i.n1Stars) + ", " +
               std::to_string(i.n2Stars) + ", " + std::to_string(i.n3Stars) + "]" + ", \"starsInAllowance\": [" +
               std::to_string(i.starsInAllowance[0]) + ", " + std::to_string(i.starsInAllowance[1]) + ", " +
               std::to_string(i.starsInAllowance[2]) + ", " + std::to_string(i.starsInAllowance[3]) + "]" +
               ", \"winRate\": " + number(share(i.nWin, i.nTotalNum), 4) + ", \"meanMovesUsed\": " +
               number(i.nTotalNum ? static_cast<double>(i.movesUsedSum) / i.nTotalNum : 0.0, 2) +
               ", \"meanScore\": " + number(i.nTotalNum ? static_cast<double>(i.scoreSum) / i.nTotalNum : 0.0, 1) +
               ", \"time\": " + number(i.nTime / 1000.0, 2) + ", \"line\": " + jsonString(o.line) + "}";
    }
    out += first ? "],\n  \"errors\": [" : "\n  ],\n  \"errors\": [";
    first = true;
    for (const LevelOutcome& o : outcomes) {
        if (o.ok) continue;
        out += first ? "\n" : ",\n";
        first = false;
        out += "    {\"level\": " + std::to_string(o.level) + ", \"message\": " + jsonString(o.error) + "}";
    }
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// Only numbers and fixed words go into the markup, so nothing is escaped here; adding a message or
// a statistics line would need escaping for XML.
std::string svgPlot(const std::vector<LevelOutcome>& outcomes) {
    // Holds pointers into outcomes, so that vector must not change while the plot is built. Levels
    // without plays are left out and take no column.
    std::vector<const LevelOutcome*> played;
    for (const LevelOutcome& o : outcomes)
        if (o.ok && o.info.nTotalNum > 0) played.push_back(&o);
    // Columns narrow from 14 to 8 units beyond 60 levels to limit the width. The margins added
    // below hold the legend at the right and the level numbers and axis title underneath.
    const double left = 60, top = 40, plotHeight = 300, step = played.size() > 60 ? 8 : 14;
    const double plotWidth = std::max(1.0, step * static_cast<double>(played.size()));
    const double width = left + plotWidth + 150, height = top + plotHeight + 70;
    // Star shares from 0 (bottom) to 3 stars (top).
    static const char* const STAR_COLOURS[4] = {"#c9ced6", "#f2c94c", "#f2994a", "#eb5757"};
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width, 0) + "\" height=\"" +
                      number(height, 0) + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + number(left, 0) + "\" y=\"20\" font-size=\"14\">Automatic plays: win rate and star shares "
           "(within each level's moves) by level</text>\n";
    for (int k = 0; k <= 4; ++k) {
        // SVG counts y downwards, so 0% lies at 340 and 100% at 40.
        const double y = top + plotHeight * (1 - k / 4.0);
        svg += "<line x1=\"" + number(left, 1) + "\" y1=\"" + number(y, 1) + "\" x2=\"" + number(left + plotWidth, 1) +
               "\" y2=\"" + number(y, 1) + "\" stroke=\"#e0e0e0\"/>\n";
        svg += "<text x=\"" + number(left - 6, 1) + "\" y=\"" + number(y + 4, 1) + "\" text-anchor=\"end\">" +
               std::to_string(k * 25) + "%</text>\n";
    }
    std::string winLine;
    for (size_t n = 0; n < played.size(); ++n) {
        const AIParamInfo& i = played[n]->info;
        const int* const stars = i.starsInAllowance;
        const double x = left + step * static_cast<double>(n);
        double base = top + plotHeight;
        for (int s = 0; s < 4; ++s) {
            const double h = plotHeight * share(stars[s], i.nTotalNum);
            if (h <= 0) continue;
            // An SVG rectangle is placed by its top edge, so base moves up before drawing. The
            // first quarter share is 75 high and starts at 265; the next one stacks on it from
            // there.
            base -= h;
            svg += "<rect x=\"" + number(x + 1, 1) + "\" y=\"" + number(base, 2) + "\" width=\"" + number(step - 2, 1) +
                   "\" height=\"" + number(h, 2) + "\" fill=\"" + STAR_COLOURS[s] + "\"><title>level " +
                   std::to_string(played[n]->level) + ": " + std::to_string(s) + " stars " +
                   number(100 * share(stars[s], i.nTotalNum), 1) + "%</title></rect>\n";
        }
        const double y = top + plotHeight * (1 - share(i.nWin, i.nTotalNum));
        // Points sit at the middle of their columns: the first of a few levels, with half its
        // plays won, gives "67.0,190.00".
        winLine += (n ? " " : "") + number(x + step / 2, 1) + "," + number(y, 2);
        // Up to 40 levels are all labelled; beyond that, the first one and multiples of 10, so the
        // numbers do not run into each other.
        if (played.size() <= 40 || played[n]->level % 10 == 0 || n == 0)
            svg += "<text x=\"" + number(x + step / 2, 1) + "\" y=\"" + number(top + plotHeight + 16, 1) +
                   "\" text-anchor=\"middle\">" + std::to_string(played[n]->level) + "</text>\n";
    }
    if (!winLine.empty())
        svg += "<polyline points=\"" + winLine + "\" fill=\"none\" stroke=\"#2f80ed\" stroke-width=\"2\"/>\n";
    svg += "<text x=\"" + number(left + plotWidth / 2, 1) + "\" y=\"" + number(top + plotHeight + 40, 1) +
           "\" text-anchor=\"middle\">level</text>\n";
    const double legendX = left + plotWidth + 20;
    svg += "<line x1=\"" + number(legendX, 1) + "\" y1=\"" + number(top + 6, 1) + "\" x2=\"" + number(legendX + 16, 1) +
           "\" y2=\"" + number(top + 6, 1) + "\" stroke=\"#2f80ed\" stroke-width=\"2\"/>\n";
    svg += "<text x=\"" + number(legendX + 22, 1) + "\" y=\"" + number(top + 10, 1) + "\">win rate</text>\n";
    // Runs from 3 down to 0 so the legend reads in the same order as the stacked bars, top to
    // bottom.
    for (int s = 3; s >= 0; --s) {
        const double y = top + 20 + 18 * (3 - s);
        svg += "<rect x=\"" + number(legendX, 1) + "\" y=\"" + number(y, 1) + "\" width=\"16\" height=\"12\" fill=\"" +
               STAR_COLOURS[s] + "\"/>\n";
        svg += "<text x=\"" + number(legendX + 22, 1) + "\" y=\"" + number(y + 10, 1) + "\">" + std::to_string(s) +
               (s == 1 ? " star" : " stars") + "</text>\n";
    }
    svg += "</svg>\n";
    return svg;
}

bool writeTextFile(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << text;
    // The flush forces buffered text out while its failure can still be reported; an error met in
    // the destructor would go unnoticed. A file that did not open ends here as well.
    if (!out || !out.flush()) {
        std::fprintf(stderr, "zelvo autoplay: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

} // namespace autoplay
