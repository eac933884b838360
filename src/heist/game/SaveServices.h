// What the scene exits ask of the crew and save systems, which stand above this folder: they
// implement these interfaces and are found among the engine's systems.
#pragma once

namespace vesker::game {

// The level's crew system: stores the record of every crew member with the save system.
class CrewSaving {
public:
    virtual void saveAllGoons() = 0;

protected:
    ~CrewSaving() = default;  // the engine owns the system
};

// The level's save system: writes the current save to its file (not in demo mode).
class SaveFileWriting {
public:
    virtual void writeSaveDataToFile() = 0;

protected:
    ~SaveFileWriting() = default;
};

}  // namespace vesker::game
