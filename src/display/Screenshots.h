#pragma once

#include <QString>

class Renderer;
class Stage;

// Writes PNGs of the stage into a folder, numbered in the order taken:
// "0001-<label>.png". The folder is created when missing.
class ScreenshotWriter {
public:
    explicit ScreenshotWriter(QString dir) : dir_(std::move(dir)) {}

    const QString& dir() const { return dir_; }
    int count() const { return count_; }

    // Runs the frame's first-shown pass, renders at device size and writes the file.
    // Returns the file path, or an empty string (with a warning) when it can't be written.
    QString write(Stage& stage, Renderer& renderer, const QString& label);

private:
    QString dir_;
    int count_ = 0;
};
