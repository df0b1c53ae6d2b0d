# Reads one callgrind output file (written with --compress-strings=no and
# --compress-pos=no, collecting only the counted grant function) and prints
# "total own" instructions per grant:
#
#   awk -v grants=N -f grant_instructions.awk callgrind.out
#
# total: every instruction collected, divided by the grants.
# own:   the instructions of our side's code alone: the total, minus the
#        inclusive cost of every call our code makes into the reference host
#        (functions of the refhost namespace: the kernel and the siblings),
#        plus the inclusive cost of every call the host makes back into our
#        code (the change handler the critical manager calls). Calls into the
#        C and C++ runtimes count where they are made from.
# "Our code" is the module (LevelSystem, level::) or the floor (Floor::).

function is_host(name) { return name ~ /^((non-)?virtual thunk to )?refhost::/ }
function is_runtime(name) { return name ~ /^(std::|__|operator |0x)/ }
function is_ours(name) {
    return name ~ /^(LevelSystem::|level::|\(anonymous namespace\)::(Floor::|Counted))/
}

/^summary:/ { total = $2 }
/^totals:/ { if (total == "") total = $2 }
/^fn=/ { caller = substr($0, 4) }
/^cfn=/ { callee = substr($0, 5) }
/^calls=/ {
    getline
    cost = $2
    if (!is_host(caller) && !is_runtime(caller) && is_host(callee)) into_host += cost
    else if (is_host(caller) && is_ours(callee)) back_to_ours += cost
}
END {
    if (grants <= 0 || total == "") { print "n/a n/a"; exit }
    printf "%.0f %.0f\n", total / grants, (total - into_host + back_to_ours) / grants
}
