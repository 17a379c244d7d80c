#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The fewest-exits chains from one start scene to every other scene. Scenes are the keys of
// "scenes_cfg" in table order and exits those of the exit table; among equally short chains the
// first found wins, which is the earlier key of "scenes_cfg". The scene list and the exit matrix
// are built on first use and kept for the run; all chains are found at construction.
class QOR_MapPath {
  public:
    explicit QOR_MapPath(std::int32_t start);

    // -1 when the scene is not in the scene list.
    static std::int32_t getIndex(std::int32_t mapid);
    static const std::vector<std::int32_t>& sceneidarray();
    // Row-major n x n: [i * n + j] is true when scene i has an exit to scene j.
    static const std::vector<bool>& Matrix();
    // Forgets the scene list and the matrix (tests).
    static void reset();

    // The chain from the start (excluded) to endMap (included); none when either is not in the
    // scene list, endMap cannot be reached or is the start itself.
    std::optional<std::vector<std::int32_t>> getPath(std::int32_t endMap) const;

    std::int32_t start = -1;

  private:
    void getAllMapPath(std::int32_t op);
    // Reaches the unvisited neighbours of op, in index order, appending them to `reached`.
    void getMapPathStep(std::int32_t op, std::vector<std::int32_t>& reached);

    // The scene before each reached scene on its chain; -1 where the chain begins with it.
    std::vector<std::int32_t> previous_;
    std::vector<bool> dirtyArray;
    std::int32_t startIndex_ = -1;
};
