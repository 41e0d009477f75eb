/*
** Stand-in for the outside rule engine of the monitoring library
** (monengine), its first part: the catalogue of the 25 standard metrics.
** createMEMain gives the engine's main object, through which the library
** reads the number of standard metrics, the name and description of metric
** i, and gives it back with release. needFreqDist and
** getGenericMetricTypeInfo are the engine's base services beside it. The
** catalogue is one table in monengine.cc. Tested by monengine_test.cc.
*/
#ifndef PLATFORM_MONENGINE_H
#define PLATFORM_MONENGINE_H

/* The engine's main object. */
class MEMain {
 public:
  /* The number of standard metrics (numbered from 0). */
  virtual int getStandardMetricCount() = 0;
  /* The name and the one-line description of metric i; an empty text for a
  ** number outside 0 to count - 1. */
  virtual const char* getStandardMetricName(int i) = 0;
  virtual const char* getStandardMetricDescription(int i) = 0;
  virtual void release() = 0;

 protected:
  virtual ~MEMain() = default;
};

/* A new main object (flags 0); none for other flags. */
MEMain* createMEMain(int flags);

/* True, without regard to case, for the metrics that need the frequency
** distribution of their field's values. */
bool needFreqDist(const char* metric);

/* The value type code (VqbDatavar's codes: 2 integer, 3 real, 4 text) of
** standard metric number i and its length into *length (0 but for texts);
** 0 with length 0 for another number. */
int getGenericMetricTypeInfo(int i, int* length);

#endif /* PLATFORM_MONENGINE_H */
