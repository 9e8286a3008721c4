// Parses one generated 1 MB layout-like document with CTorvelXMLDataNode, tinyxml2 and
// pugixml. Each parser builds its whole tree from the same bytes; ours parses a fresh copy
// each time because it blanks comments in place, and that copy is part of its time.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "engine/runtime/TorvelXMLDataNode.h"

namespace {

// Builds the text on the first call and returns the same string afterwards, so the parsers get
// identical bytes. Callers must leave it unchanged.
const std::string& Document()
{
    static const std::string text = [] {
        std::string out =
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- generated -->\n<layout name=\"bench\">\n";
        // The size is checked only before a page is added, and a page is longer than the 512 bytes
        // held back, so the text ends near 1 MiB rather than exactly on it.
        for (int page = 0; out.size() < (1u << 20) - 512; ++page) {
            out += "  <page name=\"page_" + std::to_string(page) +
                   "\" rect=\"0,0,1,1\" transition=\"slide\">\n";
            for (int w = 0; w < 12; ++w) {
                // Twelve ids a page keep the button names unique: page 2, w 3 gives 27.
                const std::string id = std::to_string(page * 12 + w);
                out += "    <button name=\"b" + id + "\" rect=\"0.1,0.2,0.3,0.4\" image=\"button_" +
                       id + ".png\" text=\"Item &amp; " + id +
                       "\" onclick=\"app:open\" align=\"center\"/>\n";
                // True for w 0, 4 and 8, so each page carries three comments between its buttons.
                if (w % 4 == 0) out += "    <!-- group " + id + " -->\n";
            }
            out += "    <label name=\"title\" font=\"large\" color=\"0xFFFFFFFF\">Page &lt;" +
                   std::to_string(page) + "&gt;</label>\n  </page>\n";
        }
        out += "</layout>\n";
        return out;
    }();
    return text;
}

void BM_Torvel(benchmark::State& state)
{
    const std::string& doc = Document();
    // Allocated once; assign then reuses the storage, so the timed copy is of bytes, without a new
    // allocation each round.
    std::vector<char> buffer(doc.size());
    for (auto _ : state) {
        buffer.assign(doc.begin(), doc.end());
        // A new root each round keeps trees from piling up. It dies at the end of the loop body,
        // so freeing the tree is timed, as it is for the other two parsers.
        CTorvelXMLDataNode root("root");
        // Setting up: a step that fails shows in the timings, which are all the bench reports.
        (void)root.ParseBuffer(buffer.data(), static_cast<unsigned>(buffer.size()));
        benchmark::DoNotOptimize(root.GetFirstChild());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(doc.size()));
}

void BM_TinyXML2(benchmark::State& state)
{
    const std::string& doc = Document();
    for (auto _ : state) {
        tinyxml2::XMLDocument xml;
        // Parse copies the text into the document's own buffer, so the shared string stays intact
        // and tinyxml2's time includes a copy too.
        xml.Parse(doc.data(), doc.size());
        benchmark::DoNotOptimize(xml.RootElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(doc.size()));
}

void BM_Pugixml(benchmark::State& state)
{
    const std::string& doc = Document();
    for (auto _ : state) {
        pugi::xml_document xml;
        // load_buffer also works on a private copy; the in-place variant would write into the
        // shared text.
        xml.load_buffer(doc.data(), doc.size());
        benchmark::DoNotOptimize(xml.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(doc.size()));
}

} // namespace

// Name replaces the function's name in the results, so the ratios below must use these strings.
BENCHMARK(BM_Torvel)->Name("XMLParse1MB/CTorvelXMLDataNode")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TinyXML2)->Name("XMLParse1MB/tinyxml2")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml)->Name("XMLParse1MB/pugixml")->Unit(benchmark::kMillisecond);

namespace {

const bool kRatios[] = {
    ThornetBenchRatio("XML parse of 1 MB / pugixml", "XMLParse1MB/CTorvelXMLDataNode",
                      "XMLParse1MB/pugixml", 1.5),
    ThornetBenchRatio("XML parse of 1 MB / tinyxml2", "XMLParse1MB/CTorvelXMLDataNode",
                      "XMLParse1MB/tinyxml2", 1.0),
};

} // namespace
