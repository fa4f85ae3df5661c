// The configuration shipped beside the data: only what differs from the
// program's defaults.
#include "datagen/DataSet.h"
#include "datagen/Step.h"

namespace datagen {

namespace {

void shipped_config(DataSet& data) {
  XmlElement root("root");
  // The overlays default to on; a player should not see them.
  root.at("debug")
      .set("draw_ways", "false")
      .set("draw_stats", "false")
      .set("draw_medals_stats", "false")
      .set("draw_bonus_name", "false")
      .set("draw_medal_name", "false");
  root.at("data").set("path", "data/").set("music_playlist", "data/music/playlist.txt");
  root.at("screen").set("acceleration_3d", "true");
  data.write_file("config/Zelvar.cfg.xml", root.document());
}

} // namespace

DATAGEN_STEP(300, "config", shipped_config);

} // namespace datagen
