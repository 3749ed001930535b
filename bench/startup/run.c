/* run: times the start-up of programs against the first one named.

   run [-r ROUNDS] [-n STARTS] [-c CPU] NAME=PROGRAM...

   Each round starts every program STARTS times in a row, after a few
   untimed starts, the programs in turn and their order reversed every
   other round, so that a drift of the machine's speed falls on all of
   them alike and each round gives a ratio to the first program. A start
   is posix_spawn and waitpid, with the program's output sent to
   /dev/null. With -c, this process and so every program it starts runs
   on that one CPU (numbered from 0).

   Prints one line per program: the median over the rounds of the
   wall-clock time of a start and of the processor time the program used
   (user and system), its minor page faults per start, and the medians of
   the per-round ratios of both times to the first program's, with the
   lowest and highest ratio. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

enum { max_programs = 8, warm_up = 20 };

struct program {
  const char *name;
  char *path;
  double *wall; /* per round, the mean wall-clock time of a start, ns */
  double *cpu;  /* per round, the mean processor time of a start, ns */
  long minflt;  /* over every timed start */
};

static double now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1e9 + (double)ts.tv_nsec;
}

/* What the waited-for programs have used so far: processor time in ns,
   and minor page faults in *MINFLT. */
static double children(long *minflt) {
  struct rusage ru;
  getrusage(RUSAGE_CHILDREN, &ru);
  *minflt = ru.ru_minflt;
  return ((double)ru.ru_utime.tv_sec + (double)ru.ru_stime.tv_sec) * 1e9 +
         ((double)ru.ru_utime.tv_usec + (double)ru.ru_stime.tv_usec) * 1e3;
}

static void start(const struct program *p, const posix_spawn_file_actions_t *io) {
  char *argv[] = {p->path, NULL};
  pid_t pid;
  int status;
  int err = posix_spawn(&pid, p->path, io, NULL, argv, environ);
  if (err != 0) {
    fprintf(stderr, "run: cannot start %s: %s\n", p->path, strerror(err));
    exit(1);
  }
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) {
      perror("run: waitpid");
      exit(1);
    }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "run: %s failed (wait status %#x)\n", p->path, (unsigned)status);
    exit(1);
  }
}

static int by_value(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

/* Sorts V in place; OUT gets its median, lowest and highest. */
static void summary(double *v, int n, double out[3]) {
  qsort(v, (size_t)n, sizeof *v, by_value);
  out[0] = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  out[1] = v[0];
  out[2] = v[n - 1];
}

static int number(const char *arg, const char *what, long lo, long hi) {
  char *end;
  errno = 0;
  long v = strtol(arg, &end, 10);
  if (errno != 0 || end == arg || *end != '\0' || v < lo || v > hi) {
    fprintf(stderr, "run: %s wants a number from %ld to %ld, not '%s'\n", what, lo, hi, arg);
    exit(2);
  }
  return (int)v;
}

int main(int argc, char **argv) {
  int rounds = 21, starts = 300, cpu = -1, opt;
  while ((opt = getopt(argc, argv, "r:n:c:")) != -1) {
    if (opt == 'r')
      rounds = number(optarg, "-r", 1, 10000);
    else if (opt == 'n')
      starts = number(optarg, "-n", 1, 1000000);
    else if (opt == 'c')
      cpu = number(optarg, "-c", 0, CPU_SETSIZE - 1);
    else {
      fprintf(stderr, "usage: run [-r ROUNDS] [-n STARTS] [-c CPU] NAME=PROGRAM...\n");
      return 2;
    }
  }
  const int k = argc - optind;
  if (k < 1 || k > max_programs) {
    fprintf(stderr, "run: name 1 to %d programs, each as NAME=PROGRAM\n", max_programs);
    return 2;
  }
  struct program progs[max_programs];
  for (int i = 0; i < k; ++i) {
    char *arg = argv[optind + i], *eq = strchr(arg, '=');
    if (eq == NULL || eq == arg || eq[1] == '\0') {
      fprintf(stderr, "run: '%s' is not NAME=PROGRAM\n", arg);
      return 2;
    }
    *eq = '\0';
    progs[i] = (struct program){arg, eq + 1, calloc((size_t)rounds, sizeof(double)),
                                calloc((size_t)rounds, sizeof(double)), 0};
    if (progs[i].wall == NULL || progs[i].cpu == NULL) {
      perror("run");
      return 1;
    }
  }
  if (cpu >= 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) {
      perror("run: sched_setaffinity");
      return 1;
    }
  }
  posix_spawn_file_actions_t io;
  if (posix_spawn_file_actions_init(&io) != 0 ||
      posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0) != 0) {
    perror("run");
    return 1;
  }

  for (int r = 0; r < rounds; ++r) {
    for (int j = 0; j < k; ++j) {
      struct program *p = &progs[r % 2 ? k - 1 - j : j];
      for (int w = 0; w < warm_up; ++w) start(p, &io);
      long faults0, faults1;
      const double cpu0 = children(&faults0), t0 = now_ns();
      for (int n = 0; n < starts; ++n) start(p, &io);
      p->wall[r] = (now_ns() - t0) / starts;
      p->cpu[r] = (children(&faults1) - cpu0) / starts;
      p->minflt += faults1 - faults0;
    }
  }

  /* The ratios pair each program's round with the first program's, so all
     of them are taken before any time is sorted for its median. */
  double *ratio = malloc((size_t)rounds * sizeof *ratio);
  double wall[max_programs][3], proc[max_programs][3];
  if (ratio == NULL) {
    perror("run");
    return 1;
  }
  for (int i = 0; i < k; ++i) {
    for (int r = 0; r < rounds; ++r) ratio[r] = progs[i].wall[r] / progs[0].wall[r];
    summary(ratio, rounds, wall[i]);
    for (int r = 0; r < rounds; ++r) ratio[r] = progs[i].cpu[r] / progs[0].cpu[r];
    summary(ratio, rounds, proc[i]);
  }
  printf("%d rounds of %d starts of each program%s\n", rounds, starts,
         cpu >= 0 ? ", all on one CPU" : "");
  printf("%-10s %9s %9s %7s   %-26s %s\n", "program", "wall us", "cpu us", "faults",
         "wall ratio: median [range]", "cpu ratio: median [range]");
  for (int i = 0; i < k; ++i) {
    double w[3], c[3];
    summary(progs[i].wall, rounds, w);
    summary(progs[i].cpu, rounds, c);
    printf("%-10s %9.1f %9.1f %7.1f   %.3f [%.3f-%.3f]%8s%.3f [%.3f-%.3f]\n", progs[i].name,
           w[0] / 1e3, c[0] / 1e3, (double)progs[i].minflt / ((double)rounds * starts), wall[i][0],
           wall[i][1], wall[i][2], "", proc[i][0], proc[i][1], proc[i][2]);
  }
  free(ratio);
  return 0;
}
