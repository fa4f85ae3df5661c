// The sound files and the skin entries that name them: every path the skin
// gives exists, so the program never writes a placeholder in the data folder.
#include "datagen/DataSet.h"
#include "datagen/GameSounds.h"
#include "datagen/Step.h"
#include "datagen/Synth.h"

namespace datagen {

namespace {

void sounds(DataSet& data) {
  for (const GameSound& sound : game_sounds())
    data.write_file("data/" + sound.path,
                    synth::wave_file(synthesise_sound(sound.name), kSoundRate));
  XmlElement& section = data.skin().at("game/sounds");
  for (const GameSound& sound : play_field_sounds()) section.at(sound.name).set("path", sound.path);
}

} // namespace

DATAGEN_STEP(600, "sounds", sounds);

} // namespace datagen
