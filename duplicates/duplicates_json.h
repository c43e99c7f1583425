// The result of a duplicate search as one JSON document, for scripts:
//   {"directory": ..., "extension": ..., "filesFound": n, "directoriesSkipped": n,
//    "groups": [{"name": ..., "copies": [{"path": ..., "size": n,
//                "modified": "2026-12-22T09:05:07.250Z", "marked": false}, ...]}, ...]}
// Times are UTC. Text is UTF-8; a byte that is not part of valid UTF-8 (a name
// from a DOS disk in Windows-1252) is written as the Windows-1252 character it stands for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumetra {

class DuplicateList;

std::string DuplicatesJson(const DuplicateList& list, std::string_view directory,
                           std::string_view extension, uint64_t directoriesSkipped);

}  // namespace lumetra
