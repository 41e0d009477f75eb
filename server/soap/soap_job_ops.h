/*
** The SOAP handlers of the job status and job log operations: GetJobStatus,
** GetJobStatus2, GetExecutingJobInfo, GetJobLog, WorkFlowJobParams and
** DeleteJobLog. Each turns the request record of the schema into the
** server core's, calls its back end (jobstatus.h, joblogs.h) with an
** allocator on the request's memory, and fills the response or sets the
** fault of the back end's code. Tested by soap_job_ops_test.cc.
*/
#ifndef SERVER_SOAP_SOAP_JOB_OPS_H
#define SERVER_SOAP_SOAP_JOB_OPS_H

#include "soap_schema.h"

/* Fills the six rows of the operation table. */
void zsoap_job_ops_install(soap_op_table* ops);

#endif /* SERVER_SOAP_SOAP_JOB_OPS_H */
