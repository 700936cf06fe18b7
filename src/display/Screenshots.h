#pragma once

#include <QString>

#include <functional>

class QPainter;
class Renderer;
class Stage;

// Writes PNGs of the stage into a folder, numbered in the order taken:
// "0001-<label>.png". The folder is created when missing.
class ScreenshotWriter {
public:
    explicit ScreenshotWriter(QString dir) : dir_(std::move(dir)) {}

    const QString& dir() const { return dir_; }
    int count() const { return count_; }
    // Numbers the next picture after the highest number the folder holds (a run that
    // goes on from an earlier one).
    void continueNumbering();

    // Runs the frame's first-shown pass, renders at device size and writes the file.
    // Returns the file path, or an empty string (with a warning) when it can't be written.
    QString write(Stage& stage, Renderer& renderer, const QString& label);

    // Drawn over each picture of the stage, in stage pixels: what lies above the
    // stage (native views).
    void setOverlay(std::function<void(QPainter&)> overlay) { overlay_ = std::move(overlay); }

private:
    QString dir_;
    std::function<void(QPainter&)> overlay_;
    int count_ = 0;
};
