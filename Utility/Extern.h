// Extern: object snapshots in a variant list.
//
// SaveObjectToVarList copies the state of a kernel object (property values,
// temporary data items, records with all their cells) into a flat variant
// list; LoadObjectFromVarList writes such a list back into an object. The
// layout, three sections each opened by an int count:
//
//   properties   P, then P pairs        name (string), value
//   data items   D, then D triples      type code (int), name (string), value
//   records      R, then per record     name (string), rows n (int),
//                                       n x c cells row by row
//
// Values are stored in their own type: int, float, string, wide string,
// object; any other type code is stored as the string "" to keep its place.
// The column count c is not stored: both sides take it from the kernel's
// record of that name. A snapshot to be read back starts at index 0, so it is
// written into an empty list.
//
// LoadObjectFromVarList reports names the object lacks with two Echo lines
// (the message, then the location line "..\Utility\Extern (<line>)"):
//   "Object is not exists!"            (673)  nothing is written
//   "Property <name> can't be found!"  (691)  that pair is skipped
//   "Record <name> can't be found!"    (809)  reported once; reading of
//                                             records stops there, since the
//                                             later records' positions depend
//                                             on its unknown column count
// A damaged list is read only up to its end: a count that runs past it stops
// the reading there (nothing is written or reported from entries that are
// not in the list), a record whose cells do not all fit is left untouched, and
// a negative count counts as 0.
//
// Neither function keeps state; the kernel and the lists are borrowed for the
// call; setters' answers are not looked at.
#pragma once

#include "host/ObjectId.h"

class IKernel;
class IVarList;

// Appends the snapshot of `obj` to `out`. Properties and records are taken
// only when the kernel flags them as saved, unless includeAll; object-typed
// properties and data items are left out, and object-typed cells stored as
// "", unless includeObjects. False, appending nothing, when the object does
// not exist.
bool SaveObjectToVarList(IKernel* kernel, const ObjectId& obj, IVarList& out, bool includeObjects,
                         bool includeAll);

// Writes the snapshot in `list` into `obj`: property values, data items
// (created when missing, with the snapshot's type), and records (cleared,
// then filled row by row; a row the cleared record lacks is appended first).
// False when the object does not exist.
bool LoadObjectFromVarList(IKernel* kernel, const ObjectId& obj, const IVarList& list);
