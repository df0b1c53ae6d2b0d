// What the level system tells the game: the system-information messages to a
// player and the in-game commands to an object, named in
// module/LevelVocabulary.h.
#pragma once

#include "Utility/VarList.h"
#include "host/IKernel.h"
#include "module/LevelVocabulary.h"

namespace level {

namespace message = level_vocabulary::message;
namespace command = level_vocabulary::command;
using level_vocabulary::MessageKind;

// Sends message `id` to the player through "SysInfoSystem"; nothing while the
// module holds no such sibling (before Init).
void SendSysInfo(IKernel* kernel, const ObjectId& player, MessageKind kind, const char* id,
                 const IVarList& args = CVarList());

}  // namespace level
