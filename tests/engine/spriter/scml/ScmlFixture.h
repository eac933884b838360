// Building documents from SCML texts for the reader and player tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/spriter/scml/AbstractLibrary.h"
#include "engine/spriter/scml/ScmlObject.h"
#include "engine/spriter/scml/Xml.h"
#include "support/Corpus.h"

namespace spriter_testing {

using namespace tarnwick::engine::spriter;

inline std::unique_ptr<ScmlObject> read(std::string_view xml) { return std::make_unique<ScmlObject>(xml); }

// The reader's error for the text, or "(read)" when it reads.
inline std::string readError(std::string_view xml) {
    try {
        ScmlObject document(xml);
    } catch (const ScmlError& e) {
        return e.what();
    }
    return "(read)";
}

// A document of one entity "hero" (id 0) holding `entityBody`, after `folders`.
inline std::string scml(std::string_view entityBody, std::string_view folders = {}) {
    return "<spriter_data scml_version=\"1.0\">" + std::string(folders) + "<entity id=\"0\" name=\"hero\">" +
           std::string(entityBody) + "</entity></spriter_data>";
}

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The real files of the corpus (tests/support/Corpus.h).
inline std::filesystem::path corpus(const std::string& relative) {
    return test_support::corpusDir("spriter-scml") / relative;
}

// What playback handed to the library: one entry per image, in call order.
struct Drawn {
    std::string file;
    SpatialInfo placement;
    double pivotX = 0;
    double pivotY = 0;
};

class RecordingLibrary : public AbstractLibrary {
public:
    void addGraphic(ScmlObject&, int, int, SpriterFile& file, const SpatialInfo& placement, double pivotX,
                    double pivotY) override {
        drawn.push_back({file.name, placement, pivotX, pivotY});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Drawn& d : drawn) out.push_back(d.file);
        return out;
    }
    std::vector<Drawn> drawn;
};

}  // namespace spriter_testing
