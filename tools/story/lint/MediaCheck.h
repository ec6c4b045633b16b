// Finds files the content names that are not there: pictures attached to lines, videos that
// sequences play, and subtitles missing in one of the languages. In play each would show an
// empty frame or nothing at all.
#pragma once

#include "tools/story/lint/StoryLint.h"

namespace ghostline::story {

// "Pictures" of an entry that does not take them from the player's photos (PicFromImageStore):
// each must be pictures/Images/<bare name>.png or .jpg, as the game looks them up.
void CheckPictures(const LintContent& content, std::vector<LintFinding>& findings);
// PlayVideo and PlayFullPageVideo with a literal file name: the file must be in media/.
void CheckVideos(const LintContent& content, std::vector<LintFinding>& findings);
// Subtitles/<name>_<code>.srt: a subtitle given in one language must be given in every one.
void CheckSubtitles(const LintContent& content, std::vector<LintFinding>& findings);

} // namespace ghostline::story
