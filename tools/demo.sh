#!/ usr / bin / env bash
#Starts Kavella; the register simulator joins here once it exists.
set - euo pipefail cd "$(dirname " $0 ")/.." exec build / kavella "$@"
