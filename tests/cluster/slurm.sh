#!/bin/sh
# A single-node Slurm of this machine's Debian packages (slurm-wlm,
# munge), in a scratch folder, for the cluster test and demo:
#   slurm.sh start DIR    munged, slurmctld and slurmd with a configuration
#                         in DIR; prints the environment a client needs
#                         (SLURM_CONF), ready when it returns
#   slurm.sh stop DIR     stops the three, by the process ids they left in
#                         DIR, and waits until they are gone
# Nothing is read from or written to /etc; the daemons run as root (as the
# tests do) on ports chosen free, and stop leaves nothing running. The node
# has TAMRI_SLURM_CPUS CPUs (default 8), whatever the machine has
# (config_overrides: slurmd takes the configuration's count).
set -u
[ $# -eq 2 ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
action=$1
dir=$2

pids() {
  for f in slurmd.pid slurmctld.pid munged.pid; do
    [ -s "$dir/$f" ] && cat "$dir/$f"
  done
}

stop() {
  # The jobs first, so that slurmd ends their steps (slurmstepd and the
  # tasks), then the daemons.
  if [ -f "$dir/slurm.conf" ] && [ -n "$(pids)" ]; then
    SLURM_CONF="$dir/slurm.conf" scancel --quiet --user=root 2>/dev/null
    i=0
    while [ $i -lt 100 ] && [ -n "$(SLURM_CONF="$dir/slurm.conf" squeue -h -t running,completing 2>/dev/null)" ]; do
      sleep 0.1
      i=$((i + 1))
    done
  fi
  # The daemons remove their pid files before they have quite ended: the
  # ids are read once and waited for.
  daemons=$(pids)
  for pid in $daemons; do kill "$pid" 2>/dev/null; done
  i=0
  while [ $i -lt 100 ]; do
    alive=""
    for pid in $daemons; do kill -0 "$pid" 2>/dev/null && alive="$alive $pid"; done
    [ -z "$alive" ] && break
    sleep 0.1
    i=$((i + 1))
  done
  for pid in $alive; do kill -9 "$pid" 2>/dev/null; done
  rm -f "$dir"/*.pid
  return 0
}

# slurmd loads a cgroup plugin as it starts, whatever else is configured,
# and Slurm's default choice of one (autodetect) fails where nothing is
# mounted on /sys/fs/cgroup: in a container or a chroot. This node asks
# cgroups for nothing (proctrack/pgid, task/none), so the plugin is turned
# off where the release can say so (disabled, from Slurm 24.05 on: Debian
# 13's 24.11). Older ones have no such value; there cgroup/v1 is named,
# which in 22.05 (Debian 12) reads no cgroup filesystem as it starts and
# makes no cgroup unless a plugin asks, mounted or not.
cgroup_plugin() {
  version=$(slurmd -V 2>/dev/null | sed -n 's/^[^0-9]*\([0-9][0-9]*\)\.\([0-9][0-9]*\).*/\1 \2/p')
  # shellcheck disable=SC2086
  set -- $version
  if [ $# -ne 2 ]; then
    echo autodetect
  elif [ "$1" -gt 24 ] || { [ "$1" -eq 24 ] && [ "$2" -ge 5 ]; }; then
    echo disabled
  else
    echo cgroup/v1
  fi
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

case $action in
start)
  [ "$(id -u)" = "0" ] || { echo "slurm.sh: needs root (the daemons run as root here)" >&2; exit 77; }
  for tool in munged slurmctld slurmd sbatch scontrol squeue python3; do
    command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] ||
      { echo "slurm.sh: $tool not found (scripts/setup-deps.sh installs slurm-wlm and munge)" >&2; exit 77; }
  done
  PATH=$PATH:/usr/sbin
  mkdir -p "$dir/state" "$dir/spool" "$dir/munge"
  dir=$(cd "$dir" && pwd)
  chmod 700 "$dir/munge"
  dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 2>/dev/null
  chmod 400 "$dir/munge/munge.key"
  munged --force --key-file="$dir/munge/munge.key" --socket="$dir/munge/munge.socket" \
    --pid-file="$dir/munged.pid" --log-file="$dir/munge/munged.log" \
    --seed-file="$dir/munge/munged.seed" >/dev/null 2>&1 || {
    echo "slurm.sh: munged did not start:" >&2; cat "$dir/munge/munged.log" >&2; exit 1; }
  node=tamrinode
  cat >"$dir/slurm.conf" <<CONF
ClusterName=tamri
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$dir/munge/munge.socket
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/pgid
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
SchedulerParameters=sched_interval=1
ReturnToService=2
SlurmdParameters=config_overrides
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SwitchType=switch/none
PlugStackConfig=/dev/null
MinJobAge=600
NodeName=$node NodeAddr=127.0.0.1 NodeHostname=localhost CPUs=${TAMRI_SLURM_CPUS:-8} State=UNKNOWN
PartitionName=tamri Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
  echo "CgroupPlugin=$(cgroup_plugin)" >"$dir/cgroup.conf"
  export SLURM_CONF="$dir/slurm.conf"
  slurmctld -f "$SLURM_CONF" -i >"$dir/slurmctld.out" 2>&1 || {
    echo "slurm.sh: slurmctld did not start:" >&2; tail -n 20 "$dir/slurmctld.log" >&2; stop; exit 1; }
  slurmd -f "$SLURM_CONF" -N "$node" >"$dir/slurmd.out" 2>&1 || {
    echo "slurm.sh: slurmd did not start:" >&2; tail -n 20 "$dir/slurmd.log" >&2; stop; exit 1; }
  i=0
  until sinfo -h -N -o '%t' 2>/dev/null | grep -qE '^(idle|mix|alloc)'; do
    i=$((i + 1))
    if [ $i -gt 300 ]; then
      echo "slurm.sh: the node did not come up:" >&2; sinfo -N >&2; tail -n 20 "$dir/slurmctld.log" "$dir/slurmd.log" >&2
      stop; exit 1
    fi
    sleep 0.1
  done
  echo "SLURM_CONF=$SLURM_CONF"
  ;;
stop)
  [ -d "$dir" ] || exit 0
  dir=$(cd "$dir" && pwd)
  stop
  ;;
*)
  echo "$0: unknown action $action" >&2; exit 2 ;;
esac
