// The short machine words the run report gives for a reply the import
// refused (or, in a check-only run, would refuse). A word once written keeps
// its meaning: scripts act on them.
#pragma once

#include <string_view>

namespace importer::refusal {

// The uploader may not read or write the reply's area.
inline constexpr std::string_view kNotUploadersArea = "not-uploaders-area";
// A private reply for an area of public messages only.
inline constexpr std::string_view kPrivateInPublicArea = "private-in-public-area";
// A netmail reply with no NET> line and no message it answers.
inline constexpr std::string_view kNoNetDestination = "no-net-destination";
// The uploader named on the command line is not in the user file: nothing
// of the packet is posted.
inline constexpr std::string_view kUploaderNotFound = "uploader-not-found";
// The packet holds more replies than /MAX: allows: nothing of it is posted.
inline constexpr std::string_view kMaxReplies = "max-replies";
// The base has no room for the packet (nothing of it posted) or for this
// reply (the import stopped there).
inline constexpr std::string_view kNoRoom = "no-room";
// The message base lock could not be had: the import stopped there.
inline constexpr std::string_view kBaseBusy = "base-busy";
// The base's files disagree with each other: the import stopped there.
inline constexpr std::string_view kOutOfStep = "out-of-step";

}  // namespace importer::refusal
