// bench_report: the figures that the benchmarks printed, as one Markdown table
// on standard output and as JSON.
//
//   bench_report [--json OUT] [--machine KEY=VALUE ...] FILE...
//
// Reads the FIGURE and NOTE lines of each FILE (see bench/common/FigureLog.h)
// in order; notes are listed under the table.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gathers measurements from text logs and gives them out twice, for people and for programs. main
// sorts its arguments into options and file names, reads all the files into two vectors, then
// prints the table and the notes, and last writes the JSON if a path was given. ShownValue rounds
// a value by its unit for the table; JsonString and JsonNumber make valid JSON. Standard output
// stays empty until the reading is done, so an unreadable file ends the run without a partial
// table.
struct Figure {
    std::string key;
    double value = 0.0;
    std::string spread;  // "-" for none
    std::string unit;
    std::string label;
};

// Empty fields between tabs are kept, so the positions hold, but std::getline gives none after a
// final tab: "a\t\tb" makes three fields, "a\t" one and an empty line none. Check the count before
// indexing.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
            // and so count as a control character. With it, such bytes are copied unchanged.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string JsonNumber(double value)
{
    // JSON cannot express infinity or NaN, which strtod accepts in a log. Finite values keep six
    // significant digits: 1234567 becomes 1.23457e+06.
    if (!std::isfinite(value))
        return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string ShownValue(const Figure& figure)
{
    char text[64];
    if (figure.unit == "count" || figure.unit == "bytes") {
        if (figure.value == std::floor(figure.value))
            std::snprintf(text, sizeof text, "%.0f", figure.value);
        else
            std::snprintf(text, sizeof text, "%.2f", figure.value);
        std::string shown = text;
        if (figure.unit == "bytes")
            shown += " bytes";
        return shown;
    }
    if (figure.unit == "ms") {
        std::snprintf(text, sizeof text, "%.1f ms", figure.value);
        return text;
    }
    if (figure.unit == "ns") {
        std::snprintf(text, sizeof text, "%.1f ns", figure.value);
        return text;
    }
    if (figure.unit == "%") {
        // Below one per cent, two figures: a share against a goal of 0.5 %.
        std::snprintf(text, sizeof text, figure.value < 1.0 ? "%.2g %%" : "%.1f %%", figure.value);
        return text;
    }
    std::snprintf(text, sizeof text, figure.value >= 100 ? "%.0f x" : "%.3g x", figure.value);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string jsonPath;
    std::vector<std::pair<std::string, std::string>> machine;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json" && i + 1 < argc) {
            jsonPath = argv[++i];
        } else if (arg == "--machine" && i + 1 < argc) {
            const std::string pair = argv[++i];
            // Only the first = splits: gpu=a=b gives the value a=b. Without one, the whole text is
            // the key and the value is empty.
            const size_t equals = pair.find('=');
            machine.emplace_back(pair.substr(0, equals),
                                 equals == std::string::npos ? "" : pair.substr(equals + 1));
        } else {
            inputs.push_back(arg);
        }
    }

    std::vector<Figure> figures;
    std::vector<std::string> notes;
    for (const std::string& input : inputs) {
        std::ifstream in(input);
        if (!in) {
            std::fprintf(stderr, "bench_report: cannot read %s\n", input.c_str());
            return 1;
        }
        std::string line;
        while (std::getline(in, line)) {
            // Where the stream does not translate Windows line ends, the \r would stay in the last
            // field, the label or the note.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::vector<std::string> fields = SplitTabs(line);
            // Lines of other kinds are skipped, so other output may stand among the figures. The
            // size is tested first because an empty line has no fields[0].
            if (fields.size() >= 6 && fields[0] == "FIGURE") {
                Figure figure;
                figure.key = fields[1];
                figure.value = std::strtod(fields[2].c_str(), nullptr);
                figure.spread = fields[3];
                figure.unit = fields[4];
                figure.label = fields[5];
                figures.push_back(figure);
            } else if (fields.size() >= 2 && fields[0] == "NOTE") {
                notes.push_back(fields[1]);
            }
        }
    }

    std::printf("| Figure | Median | IQR / median |\n|---|---|---|\n");
    for (const Figure& figure : figures)
        std::printf("| %s | %s | %s |\n", figure.label.c_str(), ShownValue(figure).c_str(),
                    figure.spread == "-" ? "" : figure.spread.c_str());
    for (const std::string& note : notes)
        std::printf("\nNote: %s\n", note.c_str());

    if (!jsonPath.empty()) {
        std::ofstream out(jsonPath);
        out << "{\n  \"machine\": {";
        for (size_t i = 0; i < machine.size(); ++i)
            out << (i ? ", " : "") << JsonString(machine[i].first) << ": "
                << JsonString(machine[i].second);
        out << "},\n  \"figures\": {\n";
        for (size_t i = 0; i < figures.size(); ++i) {
            const Figure& figure = figures[i];
            out << "    " << JsonString(figure.key) << ": {\"value\": " << JsonNumber(figure.value)
                << ", \"spread\": "
                << (figure.spread == "-" ? "null"
                                         : JsonNumber(std::strtod(figure.spread.c_str(), nullptr)))
                << ", \"unit\": " << JsonString(figure.unit)
                << ", \"label\": " << JsonString(figure.label) << "}"
                << (i + 1 < figures.size() ? "," : "") << "\n";
        }
        out << "  },\n  \"notes\": [";
        for (size_t i = 0; i < notes.size(); ++i)
            out << (i ? ", " : "") << JsonString(notes[i]);
        out << "]\n}\n";
        // A failed open turns the writes above into no-ops and leaves the stream failed, so this
        // test catches it too.
        if (!out) {
            std::fprintf(stderr, "bench_report: cannot write %s\n", jsonPath.c_str());
            return 1;
        }
    }
    return 0;
}
