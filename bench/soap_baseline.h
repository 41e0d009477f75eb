/*
** The peer of bench_soap_layer: a schema of one operation, served by the
** request dispatcher that soapcpp2 generates, in the same in-memory harness.
** Its request and answer have the shape of GetJobStatus.
*/

//gsoap base service name:      BaseService
//gsoap base service namespace: urn:velquor:bench:base
//gsoap base service style:     document
//gsoap base service encoding:  literal
//gsoap base schema namespace:  urn:velquor:bench:base
//gsoap base schema elementForm: unqualified

struct base__Status {
  char *jobid 1;
  char *status 1;
  int statusCode 1;
  int timeStart 1;
  int timeStop 1;
};

struct base__SendJobStatusRequestType {
  char *jobId 0;
  int *startIdx 0;
};
typedef struct base__SendJobStatusRequestType _base__SendJobStatusRequest;

struct base__GetJobStatusResponseType {
  int __sizestatus 0;
  struct base__Status **status;
};
typedef struct base__GetJobStatusResponseType _base__GetJobStatusResponse;

int __base__GetJobStatus(_base__SendJobStatusRequest *base__SendJobStatusRequest,
                         _base__GetJobStatusResponse *base__GetJobStatusResponse);
