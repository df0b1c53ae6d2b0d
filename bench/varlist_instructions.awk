# Reads one callgrind output file of varlist_bench (written with
# --compress-strings=no, collecting only the BM_Build function of one
# benchmark) and prints the instructions per list built:
#
#   awk -f varlist_instructions.awk callgrind.out
#
# Every iteration hands its list to the reader once, so the calls of
# ReadBack count the iterations; the collected total (the benchmark loop
# with everything it calls) divided by them is the cost of one list: built,
# read back and destroyed. The few hundred instructions of the benchmark's
# own set-up per run add less than 0.1 per list.

/^summary:/ { total = $2 }
/^cfn=.*ReadBack/ { reader = 1; next }
reader && /^calls=/ { split($1, field, "="); lists += field[2] }
{ reader = 0 }
END {
    if (lists == 0) { print "no list was read back" > "/dev/stderr"; exit 1 }
    printf "%.1f\n", total / lists
}
