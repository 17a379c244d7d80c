#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"

// Keeps the errors of the current scene in "outLog.txt" of the storage folder: errors,
// exceptions and lines mentioning "LuaException" are collected by the log hook and appended once
// per rendered frame. The file is emptied whenever an OutLog starts.
class OutLog : public engine::Component {
  public:
    static constexpr const char* kFileName = "outLog.txt";

    // Recording is off until the first OutLog starts.
    static inline bool isNotPrintAndRecord = true;
    static inline bool isCanWriteFile = false;
    static inline std::vector<std::string> mWriteTxt;

    // Turns recording on, deletes the file and subscribes this component to the log hook.
    void listenErrorAndWriteToFile(bool writeToFile);
    void HandleLog(const std::string& text, const std::string& stackTrace, engine::LogType type);
    // One line: the local time, ':' and the values joined by ", ".
    static void Log(const std::vector<std::string>& values);
    // Writes the pending lines now.
    static void forceUpdate();

    // Statics back to their initial values (tests).
    static void reset();

  protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    static std::string filePath();
    static void writePending();
    // Drops the pending lines and writes nothing more this run.
    static void stopWriting();

    static inline bool writeStopped_ = false;
    std::string outpath;
    std::size_t listener_ = 0;
};
