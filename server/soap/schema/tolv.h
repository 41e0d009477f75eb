/*
** The server's own SOAP interface as a gSOAP header: soapcpp2 turns it into
** the records, readers, writers and per-operation serve functions of the
** message layer (server side only). The hand-written WSDL in rtxv_wsdl.c
** describes the same schema; the consistency test compares the two.
**
** Records follow one rule per element: a text is `char *`, a required int
** an `int`, an optional int an `int *`, a repeated member `int __sizeX;
** T **X;` (count and array of references, nil items kept as null), a
** hexBinary a `__ptr`/`__size` buffer. Names and member order are the
** schema's.
*/

//gsoap tolvwsdl service name:          RTXVService
//gsoap tolvwsdl service type:          TolvernServicePortType
//gsoap tolvwsdl service port:          http://localhost:21036
//gsoap tolvwsdl service namespace:     zenmark.velquor.example/tolvwsdl
//gsoap tolvwsdl service style:         document
//gsoap tolvwsdl service encoding:      literal
//gsoap tolvwsdl service documentation: Zenmark Server

//gsoap tolvxsd schema namespace:       urn:velquor:zenmark:tolvxsd
//gsoap tolvxsd schema elementForm:     unqualified
//gsoap tolvxsd schema attributeForm:   unqualified

/* ---- enumerations (numbers are positions from 0) ---- */

enum tolvxsd__ObjectType {
  tolvxsd__ObjectType__TOLVSERVICE, tolvxsd__ObjectType__TOLVERN, tolvxsd__ObjectType__PROFILE,
  tolvxsd__ObjectType__PROCSERVICE, tolvxsd__ObjectType__REPOSOBJECT, tolvxsd__ObjectType__REPOS,
  tolvxsd__ObjectType__DSN, tolvxsd__ObjectType__DSNSAVECONN, tolvxsd__ObjectType__MACROSFILE,
  tolvxsd__ObjectType__LOGFILE, tolvxsd__ObjectType__DATASVCWSDL, tolvxsd__ObjectType__PROCSVCWSDL
};

enum tolvxsd__AccountType { tolvxsd__AccountType__USER, tolvxsd__AccountType__GROUP };

enum tolvxsd__AccessValue {
  tolvxsd__AccessValue__ALLOW, tolvxsd__AccessValue__DENY, tolvxsd__AccessValue__INHERIT
};

enum tolvxsd__CmdPermBit {
  tolvxsd__CmdPermBit__execTOLVSVC, tolvxsd__CmdPermBit__execPROCSVC,
  tolvxsd__CmdPermBit__execTOLVJOB, tolvxsd__CmdPermBit__execPROFJOB,
  tolvxsd__CmdPermBit__postTOLVSVC, tolvxsd__CmdPermBit__postPROCSVC,
  tolvxsd__CmdPermBit__postTOLVJOB, tolvxsd__CmdPermBit__postPROFJOB,
  tolvxsd__CmdPermBit__delTOLVSVC, tolvxsd__CmdPermBit__delPROCSVC,
  tolvxsd__CmdPermBit__delTOLVJOB, tolvxsd__CmdPermBit__delPROFJOB,
  tolvxsd__CmdPermBit__listTOLVSVC, tolvxsd__CmdPermBit__listPROCSVC,
  tolvxsd__CmdPermBit__listTOLVJOB, tolvxsd__CmdPermBit__listPROFJOB
};

enum tolvxsd__FieldType {
  tolvxsd__FieldType__UNKNOWN, tolvxsd__FieldType__BOOLEAN, tolvxsd__FieldType__INTEGER,
  tolvxsd__FieldType__REAL, tolvxsd__FieldType__STRING, tolvxsd__FieldType__DATE
};

/* ---- common types ---- */

struct tolvxsd__CmdPermElement {
  char *permDescr 1;
  enum tolvxsd__CmdPermBit permBit 1;
  enum tolvxsd__AccessValue bitVal 1;
};

struct tolvxsd__ZnsAccount {
  char *accId 1;
  enum tolvxsd__AccountType accType 1;
  int __sizeperms 0;
  struct tolvxsd__CmdPermElement **perms;
};

struct tolvxsd__ObjectDefinition {
  char *objectName 1;
  enum tolvxsd__ObjectType objectType 1;
};

struct tolvxsd__ACElement {
  char *accId 1;
  enum tolvxsd__AccessValue perm 1;
};

struct tolvxsd__ACList {
  struct tolvxsd__ObjectDefinition *object 1;
  char *ownerId 1;
  int __sizeACEs 0;
  struct tolvxsd__ACElement **ACEs;
};

struct tolvxsd__FieldDefinition {
  char *fieldName 1;
  enum tolvxsd__FieldType fieldType 1;
  int fieldLength 1;
};

struct tolvxsd__DataRow {
  int __sizevalue 0;
  char **value;
  int reserved 1;
};

struct tolvxsd__DataTable {
  char *tableName 1;
  int __sizetableFields 1;
  struct tolvxsd__FieldDefinition **tableFields;
  int __sizetableRows 0;
  struct tolvxsd__DataRow **tableRows;
};

struct tolvxsd__JobStatusDefinition {
  struct tolvxsd__ObjectDefinition *job 1;
  char *jobid 1;
  char *status 1;
  int statusCode 1;
  int timeStart 1;
  int timeStop 1;
  int hasState 1;
};

struct tolvxsd__TolvernVarValueType {
  char *varName 1;
  char *varValue 0;
};

struct tolvxsd__JobStatus2Definition {
  struct tolvxsd__JobStatusDefinition *jobStatus 1;
  char *stateFile 0;
  char *logFile 0;
  char *userName 0;
  int __sizemetaData 0;
  struct tolvxsd__TolvernVarValueType **metaData;
};

struct tolvxsd__LoadedObjectDefinition {
  char *name 1;
  int svcId 1;
  char *loadReqTime 1;
  char *dataAccId 1;
  int timeLeft 1;
};

struct tolvxsd__PreloadServiceDefinition {
  char *name 1;
  int count 1;
};

struct tolvxsd__UnloadServiceDefinition {
  char *name 1;
  int svcId 1;
  int flag 1;
};

struct tolvxsd__JobPropertyDefinition {
  char *name 1;
  int __sizevalues 0;
  char **values;
};

struct tolvxsd__RepositoryInfo {
  char *name 1;
  char *uuid 1;
  char *type 1;
  int version 1;
};

struct tolvxsd__DateTime {
  int unixTime 1;
  int year 1;
  int month 1;
  int day 1;
  int hour 1;
  int minute 1;
  int second 1;
};

/* An xsd:hexBinary member: start and length. */
struct xsd__hexBinary {
  unsigned char *__ptr;
  int __size;
};

/* ---- requests and responses ---- */

typedef char *_tolvxsd__GetServerVersionRequest;

struct tolvxsd__GetServerVersionResponseType {
  char *fullVersionStr 1;
  int majorVersionInt 1;
  int minorVersionInt 1;
  int revisionVersionInt 1;
  int buildNumberInt 1;
  int __sizelibraryVersion 0;
  char **libraryVersion;
  int __sizedatabaseVersion 0;
  char **databaseVersion;
  int __sizereposInfo 0;
  struct tolvxsd__RepositoryInfo **reposInfo;
  char *authSvrConn 0;
  char *fullProductVersion 1;
  int majorProductVersion 1;
  int minorProductVersion 1;
  int revisionProductVersion 1;
  struct tolvxsd__DateTime *startupDateTime 1;
  struct tolvxsd__DateTime *currentDateTime 1;
  int minutesFromGmt 1;
};
typedef struct tolvxsd__GetServerVersionResponseType _tolvxsd__GetServerVersionResponse;

struct tolvxsd__SendMaxNumJobsRequestType {
  int maxNum 1;
  enum tolvxsd__ObjectType objType 1;
};
typedef struct tolvxsd__SendMaxNumJobsRequestType _tolvxsd__SendMaxNumJobsRequest;

struct tolvxsd__GetMaxNumJobsResponseType {
  int previousMax 1;
  int notYetSet 1;
};
typedef struct tolvxsd__GetMaxNumJobsResponseType _tolvxsd__GetMaxNumJobsResponse;

typedef char *_tolvxsd__UnloadProcessesRequest;
typedef char *_tolvxsd__UnloadProcessesResponse;

struct tolvxsd__SendTolvernServiceRequestType {
  char *serviceName 1;
  int __sizefieldDefinitions 0;
  struct tolvxsd__FieldDefinition **fieldDefinitions;
  int __sizedataRows 0;
  struct tolvxsd__DataRow **dataRows;
  int __sizevarValue 0;
  struct tolvxsd__TolvernVarValueType **varValue;
  int *timeout 0;
  char *reserved1 0;
};
typedef struct tolvxsd__SendTolvernServiceRequestType _tolvxsd__SendTolvernServiceRequest;

struct tolvxsd__GetTolvernServiceResponseType {
  int status 1;
  int __sizefieldDefinitions 0;
  struct tolvxsd__FieldDefinition **fieldDefinitions;
  int __sizedataRows 0;
  struct tolvxsd__DataRow **dataRows;
  int __sizevarValue 0;
  struct tolvxsd__TolvernVarValueType **varValue;
  int svcId 1;
  char *logFile 0;
};
typedef struct tolvxsd__GetTolvernServiceResponseType _tolvxsd__GetTolvernServiceResponse;

typedef enum tolvxsd__ObjectType _tolvxsd__SendLoadedObjectListRequest;

struct tolvxsd__GetLoadedObjectListResponseType {
  int slotsLeft 1;
  int __sizeloadedObj 0;
  struct tolvxsd__LoadedObjectDefinition **loadedObj;
};
typedef struct tolvxsd__GetLoadedObjectListResponseType _tolvxsd__GetLoadedObjectListResponse;

typedef enum tolvxsd__ObjectType _tolvxsd__SendObjectListRequest;

struct tolvxsd__SendObjectListRequest2Type {
  enum tolvxsd__ObjectType objType 1;
  int *checkAccess 0;
};
typedef struct tolvxsd__SendObjectListRequest2Type _tolvxsd__SendObjectListRequest2;

struct tolvxsd__GetObjectListResponseType {
  int __sizeobjectName 0;
  char **objectName;
};
typedef struct tolvxsd__GetObjectListResponseType _tolvxsd__GetObjectListResponse;

struct tolvxsd__SendTolvernServiceParamRequestType {
  char *serviceName 1;
  int __sizevarValue 0;
  struct tolvxsd__TolvernVarValueType **varValue;
  char *reserved1 0;
};
typedef struct tolvxsd__SendTolvernServiceParamRequestType _tolvxsd__SendTolvernServiceParamRequest;

struct tolvxsd__GetTolvernServiceParamResponseType {
  int __sizeinFldDefs 0;
  struct tolvxsd__FieldDefinition **inFldDefs;
  int __sizeoutFldDefs 0;
  struct tolvxsd__FieldDefinition **outFldDefs;
  int __sizeinputName 0;
  char **inputName;
  int __sizeoutputName 0;
  char **outputName;
  int __sizepropsJob 0;
  struct tolvxsd__JobPropertyDefinition **propsJob;
  int __sizepropsEDP 0;
  struct tolvxsd__JobPropertyDefinition **propsEDP;
  int svcId 1;
  char *logFile 0;
};
typedef struct tolvxsd__GetTolvernServiceParamResponseType _tolvxsd__GetTolvernServiceParamResponse;

struct tolvxsd__SendTolvSvcVariablesRequestType {
  char *serviceName 1;
  char *reserved1 0;
};
typedef struct tolvxsd__SendTolvSvcVariablesRequestType _tolvxsd__SendTolvSvcVariablesRequest;

struct tolvxsd__GetTolvSvcVariablesResponseType {
  int __sizeinputName 0;
  char **inputName;
  int __sizeoutputName 0;
  char **outputName;
  int svcId 1;
  char *logFile 0;
};
typedef struct tolvxsd__GetTolvSvcVariablesResponseType _tolvxsd__GetTolvSvcVariablesResponse;

struct tolvxsd__SendTolvernServicePreloadRequestType {
  int __sizepreloadSvc 1;
  struct tolvxsd__PreloadServiceDefinition **preloadSvc;
};
typedef struct tolvxsd__SendTolvernServicePreloadRequestType _tolvxsd__SendTolvernServicePreloadRequest;

struct tolvxsd__GetTolvernServicePreloadResponseType {
  int numberStarted 1;
  int numberNotStarted 1;
};
typedef struct tolvxsd__GetTolvernServicePreloadResponseType _tolvxsd__GetTolvernServicePreloadResponse;

struct tolvxsd__SendTolvernServiceUnloadRequestType {
  enum tolvxsd__ObjectType *svcType 0;
  char *usrJobId 0;
  int __sizeunloadSvc 1;
  struct tolvxsd__UnloadServiceDefinition **unloadSvc;
};
typedef struct tolvxsd__SendTolvernServiceUnloadRequestType _tolvxsd__SendTolvernServiceUnloadRequest;

struct tolvxsd__GetTolvernServiceUnloadResponseType {
  int numberKilled 1;
  int numberSchedToUnload 1;
  int someFailed 1;
};
typedef struct tolvxsd__GetTolvernServiceUnloadResponseType _tolvxsd__GetTolvernServiceUnloadResponse;

struct tolvxsd__SendJobStatusRequestType {
  char *jobId 0;
  int *startIdx 0;
  int *numItems 0;
  char *filterAccId 0;
  char *filterJobName 0;
  struct tolvxsd__DateTime *filterStartedBefore 0;
  struct tolvxsd__DateTime *filterStartedAfter 0;
  struct tolvxsd__DateTime *filterEndedBefore 0;
  struct tolvxsd__DateTime *filterEndedAfter 0;
};
typedef struct tolvxsd__SendJobStatusRequestType _tolvxsd__SendJobStatusRequest;

struct tolvxsd__GetJobStatusResponseType {
  int __sizestatus 0;
  struct tolvxsd__JobStatusDefinition **status;
};
typedef struct tolvxsd__GetJobStatusResponseType _tolvxsd__GetJobStatusResponse;

struct tolvxsd__SendJobStatus2RequestType {
  char *userJobId 0;
  char *filterUserJobId 0;
  int *filterStatusCode 0;
  struct tolvxsd__SendJobStatusRequestType *statusRequest 0;
};
typedef struct tolvxsd__SendJobStatus2RequestType _tolvxsd__SendJobStatus2Request;

struct tolvxsd__GetJobStatus2ResponseType {
  int __sizestatus 0;
  struct tolvxsd__JobStatus2Definition **status;
};
typedef struct tolvxsd__GetJobStatus2ResponseType _tolvxsd__GetJobStatus2Response;

struct tolvxsd__SendExecutingJobInfoRequestType {
  char *jobId 1;
  int infoFlag 1;
};
typedef struct tolvxsd__SendExecutingJobInfoRequestType _tolvxsd__SendExecutingJobInfoRequest;

struct tolvxsd__GetExecutingJobInfoResponseType {
  char *infoXML 1;
};
typedef struct tolvxsd__GetExecutingJobInfoResponseType _tolvxsd__GetExecutingJobInfoResponse;

typedef char *_tolvxsd__SendRepositoryListRequest;

struct tolvxsd__GetRepositoryListResponseType {
  int __sizerepositoryName 0;
  char **repositoryName;
};
typedef struct tolvxsd__GetRepositoryListResponseType _tolvxsd__GetRepositoryListResponse;

struct tolvxsd__SendJobLogRequestType {
  char *jobId 1;
  char *filePath 0;
  int getStats 1;
  int chunkIdx 1;
};
typedef struct tolvxsd__SendJobLogRequestType _tolvxsd__SendJobLogRequest;

struct tolvxsd__GetJobLogResponseType {
  char *fileName 1;
  struct xsd__hexBinary data 1;
  int nextchunkIdx 1;
};
typedef struct tolvxsd__GetJobLogResponseType _tolvxsd__GetJobLogResponse;

struct tolvxsd__SendObjFileRequestType {
  struct tolvxsd__ObjectDefinition *object 1;
};
typedef struct tolvxsd__SendObjFileRequestType _tolvxsd__SendObjFileRequest;

struct tolvxsd__GetObjFileResponseType {
  char *fileName 1;
  struct xsd__hexBinary data 1;
};
typedef struct tolvxsd__GetObjFileResponseType _tolvxsd__GetObjFileResponse;

struct tolvxsd__SendPostObjectRequestType {
  struct tolvxsd__ObjectDefinition *object 1;
  struct xsd__hexBinary data 1;
  int *genWsdl 0;
  int *replace 0;
};
typedef struct tolvxsd__SendPostObjectRequestType _tolvxsd__SendPostObjectRequest;

struct tolvxsd__GetPostObjectResponseType {
  char *status 1;
};
typedef struct tolvxsd__GetPostObjectResponseType _tolvxsd__GetPostObjectResponse;

struct tolvxsd__SendDeleteObjectRequestType {
  struct tolvxsd__ObjectDefinition *job 1;
};
typedef struct tolvxsd__SendDeleteObjectRequestType _tolvxsd__SendDeleteObjectRequest;

struct tolvxsd__GetDeleteObjectResponseType {
  char *status 1;
};
typedef struct tolvxsd__GetDeleteObjectResponseType _tolvxsd__GetDeleteObjectResponse;

struct tolvxsd__SendRunProfileJobRequestType {
  char *jobName 1;
  char *reportName 0;
  char *description 0;
  int append 1;
  int __sizeinDataTables 0;
  struct tolvxsd__DataTable **inDataTables;
  int __sizevarValue 0;
  struct tolvxsd__TolvernVarValueType **varValue;
  char *reserved1 0;
};
typedef struct tolvxsd__SendRunProfileJobRequestType _tolvxsd__SendRunProfileJobRequest;

struct tolvxsd__GetRunProfileJobResponseType {
  char *jobId 1;
  char *logFile 0;
};
typedef struct tolvxsd__GetRunProfileJobResponseType _tolvxsd__GetRunProfileJobResponse;

struct tolvxsd__SendRunTolvernJobRequestType {
  char *job 1;
  int genStats 1;
  int __sizeinDataTables 0;
  struct tolvxsd__DataTable **inDataTables;
  int __sizevarValue 0;
  struct tolvxsd__TolvernVarValueType **varValue;
  char *reserved1 0;
};
typedef struct tolvxsd__SendRunTolvernJobRequestType _tolvxsd__SendRunTolvernJobRequest;

struct tolvxsd__GetRunTolvernJobResponseType {
  char *jobId 1;
  char *logFile 0;
};
typedef struct tolvxsd__GetRunTolvernJobResponseType _tolvxsd__GetRunTolvernJobResponse;

struct tolvxsd__SendWorkFlowJobParamsRequestType {
  struct tolvxsd__ObjectDefinition *object 1;
  char *reserved1 0;
};
typedef struct tolvxsd__SendWorkFlowJobParamsRequestType _tolvxsd__SendWorkFlowJobParamsRequest;

struct tolvxsd__GetWorkFlowJobParamsResponseType {
  int __sizeinDataTables 0;
  struct tolvxsd__DataTable **inDataTables;
  int __sizeoutDataTables 0;
  struct tolvxsd__DataTable **outDataTables;
  int __sizeinputName 0;
  char **inputName;
  int __sizeoutputName 0;
  char **outputName;
};
typedef struct tolvxsd__GetWorkFlowJobParamsResponseType _tolvxsd__GetWorkFlowJobParamsResponse;

struct tolvxsd__SendWorkFlowServiceRequestType {
  char *jobName 1;
  int __sizeinDataTables 0;
  struct tolvxsd__DataTable **inDataTables;
  int __sizeinputs 0;
  struct tolvxsd__TolvernVarValueType **inputs;
  char *reserved1 0;
};
typedef struct tolvxsd__SendWorkFlowServiceRequestType _tolvxsd__SendWorkFlowServiceRequest;

struct tolvxsd__GetWorkFlowServiceResponseType {
  int __sizeoutDataTables 0;
  struct tolvxsd__DataTable **outDataTables;
  int __sizeoutputs 0;
  struct tolvxsd__TolvernVarValueType **outputs;
  int svcId 1;
  char *logFile 0;
};
typedef struct tolvxsd__GetWorkFlowServiceResponseType _tolvxsd__GetWorkFlowServiceResponse;

struct tolvxsd__SendTerminateJobRequestType {
  char *jobId 1;
  int killProc 1;
  int *waitTime 0;
};
typedef struct tolvxsd__SendTerminateJobRequestType _tolvxsd__SendTerminateJobRequest;

struct tolvxsd__GetTerminateJobResponseType {
  char *status 1;
};
typedef struct tolvxsd__GetTerminateJobResponseType _tolvxsd__GetTerminateJobResponse;

struct tolvxsd__SendDeleteJobLogRequestType {
  char *jobId 1;
};
typedef struct tolvxsd__SendDeleteJobLogRequestType _tolvxsd__SendDeleteJobLogRequest;

struct tolvxsd__GetDeleteJobLogResponseType {
  char *status 1;
};
typedef struct tolvxsd__GetDeleteJobLogResponseType _tolvxsd__GetDeleteJobLogResponse;

struct tolvxsd__SendGenerateWsdlRequestType {
  int __sizejobFile 0;
  struct tolvxsd__ObjectDefinition **jobFile;
  struct tolvxsd__ObjectDefinition *jobDir 0;
};
typedef struct tolvxsd__SendGenerateWsdlRequestType _tolvxsd__SendGenerateWsdlRequest;

struct tolvxsd__GetGenerateWsdlResponseType {
  int __sizesuccess 0;
  char **success;
  int __sizeerror 0;
  char **error;
};
typedef struct tolvxsd__GetGenerateWsdlResponseType _tolvxsd__GetGenerateWsdlResponse;

/* REMOTE ADMIN OF SECURITY */

struct tolvxsd__SendListAccountsRequestType {
  enum tolvxsd__AccountType accType 1;
  char *accId 0;
};
typedef struct tolvxsd__SendListAccountsRequestType _tolvxsd__SendListAccountsRequest;

struct tolvxsd__GetListAccountsResponseType {
  int __sizeaccList 0;
  struct tolvxsd__ZnsAccount **accList;
};
typedef struct tolvxsd__GetListAccountsResponseType _tolvxsd__GetListAccountsResponse;

struct tolvxsd__SendSetPermissionsRequestType {
  struct tolvxsd__ZnsAccount *account 1;
};
typedef struct tolvxsd__SendSetPermissionsRequestType _tolvxsd__SendSetPermissionsRequest;

struct tolvxsd__GetSetPermissionsResponseType {
  char *status 1;
};
typedef struct tolvxsd__GetSetPermissionsResponseType _tolvxsd__GetSetPermissionsResponse;

struct tolvxsd__SendDeleteAccountRequestType {
  struct tolvxsd__ZnsAccount *account 1;
};
typedef struct tolvxsd__SendDeleteAccountRequestType _tolvxsd__SendDeleteAccountRequest;

struct tolvxsd__GetDeleteAccountResponseType {
  char *status 1;
};
typedef struct tolvxsd__GetDeleteAccountResponseType _tolvxsd__GetDeleteAccountResponse;

struct tolvxsd__SendGetACLRequestType {
  struct tolvxsd__ObjectDefinition *object 1;
};
typedef struct tolvxsd__SendGetACLRequestType _tolvxsd__SendGetACLRequest;

struct tolvxsd__GetGetACLResponseType {
  struct tolvxsd__ACList *acl 1;
};
typedef struct tolvxsd__GetGetACLResponseType _tolvxsd__GetGetACLResponse;

struct tolvxsd__SendSetACLRequestType {
  struct tolvxsd__ACList *acl 1;
};
typedef struct tolvxsd__SendSetACLRequestType _tolvxsd__SendSetACLRequest;

struct tolvxsd__GetSetACLResponseType {
  char *status 1;
};
typedef struct tolvxsd__GetSetACLResponseType _tolvxsd__GetSetACLResponse;

/* ---- operations (port-type order) ---- */

//gsoap tolvwsdl service method-documentation: ServerVersion Get server version
int __tolvwsdl__ServerVersion(_tolvxsd__GetServerVersionRequest tolvxsd__GetServerVersionRequest, _tolvxsd__GetServerVersionResponse *tolvxsd__GetServerVersionResponse);

//gsoap tolvwsdl service method-documentation: MaxNumJobs Set maximum number of running jobs
int __tolvwsdl__MaxNumJobs(_tolvxsd__SendMaxNumJobsRequest *tolvxsd__SendMaxNumJobsRequest, _tolvxsd__GetMaxNumJobsResponse *tolvxsd__GetMaxNumJobsResponse);

//gsoap tolvwsdl service method-documentation: UnloadProcesses Unload Pooled Processes
int __tolvwsdl__UnloadProcesses(_tolvxsd__UnloadProcessesRequest tolvxsd__UnloadProcessesRequest, _tolvxsd__UnloadProcessesResponse *tolvxsd__UnloadProcessesResponse);

//gsoap tolvwsdl service method-documentation: ExecuteTolvernService Give rows of data to an tolvern job, wait for job status and output rows.
int __tolvwsdl__ExecuteTolvernService(_tolvxsd__SendTolvernServiceRequest *tolvxsd__SendTolvernServiceRequest, _tolvxsd__GetTolvernServiceResponse *tolvxsd__GetTolvernServiceResponse);

//gsoap tolvwsdl service method-documentation: GetLoadedObjectList Request a list of loaded objects, wait to receive that list.
int __tolvwsdl__GetLoadedObjectList(_tolvxsd__SendLoadedObjectListRequest tolvxsd__SendLoadedObjectListRequest, _tolvxsd__GetLoadedObjectListResponse *tolvxsd__GetLoadedObjectListResponse);

//gsoap tolvwsdl service method-documentation: GetObjectList Request a list of available Tolvern jobs, wait to receive that list.
int __tolvwsdl__GetObjectList(_tolvxsd__SendObjectListRequest tolvxsd__SendObjectListRequest, _tolvxsd__GetObjectListResponse *tolvxsd__GetObjectListResponse);

//gsoap tolvwsdl service method-documentation: GetObjectList2 Request a list of available Tolvern jobs, wait to receive that list.
int __tolvwsdl__GetObjectList2(_tolvxsd__SendObjectListRequest2 *tolvxsd__SendObjectListRequest2, _tolvxsd__GetObjectListResponse *tolvxsd__GetObjectListResponse);

//gsoap tolvwsdl service method-documentation: GetTolvernServiceParams Request input/output parameters for an Tolvern job, wait to receive response.
int __tolvwsdl__GetTolvernServiceParams(_tolvxsd__SendTolvernServiceParamRequest *tolvxsd__SendTolvernServiceParamRequest, _tolvxsd__GetTolvernServiceParamResponse *tolvxsd__GetTolvernServiceParamResponse);

//gsoap tolvwsdl service method-documentation: GetTolvSvcVariables Request declared input/output variables for a Data Service, wait to receive response.
int __tolvwsdl__GetTolvSvcVariables(_tolvxsd__SendTolvSvcVariablesRequest *tolvxsd__SendTolvSvcVariablesRequest, _tolvxsd__GetTolvSvcVariablesResponse *tolvxsd__GetTolvSvcVariablesResponse);

//gsoap tolvwsdl service method-documentation: GetTolvernServicePreload Request to preload one or more services, wait to receive response.
int __tolvwsdl__GetTolvernServicePreload(_tolvxsd__SendTolvernServicePreloadRequest *tolvxsd__SendTolvernServicePreloadRequest, _tolvxsd__GetTolvernServicePreloadResponse *tolvxsd__GetTolvernServicePreloadResponse);

//gsoap tolvwsdl service method-documentation: GetTolvernServiceUnload Request to unload/kill one or more services, wait to receive response.
int __tolvwsdl__GetTolvernServiceUnload(_tolvxsd__SendTolvernServiceUnloadRequest *tolvxsd__SendTolvernServiceUnloadRequest, _tolvxsd__GetTolvernServiceUnloadResponse *tolvxsd__GetTolvernServiceUnloadResponse);

//gsoap tolvwsdl service method-documentation: GetJobStatus Get status of an executing job on the server
int __tolvwsdl__GetJobStatus(_tolvxsd__SendJobStatusRequest *tolvxsd__SendJobStatusRequest, _tolvxsd__GetJobStatusResponse *tolvxsd__GetJobStatusResponse);

//gsoap tolvwsdl service method-documentation: GetJobStatus2 Get status of an executing job on the server; allow for user metadata
int __tolvwsdl__GetJobStatus2(_tolvxsd__SendJobStatus2Request *tolvxsd__SendJobStatus2Request, _tolvxsd__GetJobStatus2Response *tolvxsd__GetJobStatus2Response);

//gsoap tolvwsdl service method-documentation: GetExecutingJobInfo Get XML info on executing job, including active subjobs, nodes' statuses, inputs, globals, etc.
int __tolvwsdl__GetExecutingJobInfo(_tolvxsd__SendExecutingJobInfoRequest *tolvxsd__SendExecutingJobInfoRequest, _tolvxsd__GetExecutingJobInfoResponse *tolvxsd__GetExecutingJobInfoResponse);

//gsoap tolvwsdl service method-documentation: GetJobLog Get a job execution log
int __tolvwsdl__GetJobLog(_tolvxsd__SendJobLogRequest *tolvxsd__SendJobLogRequest, _tolvxsd__GetJobLogResponse *tolvxsd__GetJobLogResponse);

//gsoap tolvwsdl service method-documentation: GetObjFile Get an object file (a job or a service).
int __tolvwsdl__GetObjFile(_tolvxsd__SendObjFileRequest *tolvxsd__SendObjFileRequest, _tolvxsd__GetObjFileResponse *tolvxsd__GetObjFileResponse);

//gsoap tolvwsdl service method-documentation: PostObject Post a job to the server.
int __tolvwsdl__PostObject(_tolvxsd__SendPostObjectRequest *tolvxsd__SendPostObjectRequest, _tolvxsd__GetPostObjectResponse *tolvxsd__GetPostObjectResponse);

//gsoap tolvwsdl service method-documentation: DeleteObject Delete a job from the server
int __tolvwsdl__DeleteObject(_tolvxsd__SendDeleteObjectRequest *tolvxsd__SendDeleteObjectRequest, _tolvxsd__GetDeleteObjectResponse *tolvxsd__GetDeleteObjectResponse);

//gsoap tolvwsdl service method-documentation: RunProfileJob Run a Profile job on the server
int __tolvwsdl__RunProfileJob(_tolvxsd__SendRunProfileJobRequest *tolvxsd__SendRunProfileJobRequest, _tolvxsd__GetRunProfileJobResponse *tolvxsd__GetRunProfileJobResponse);

//gsoap tolvwsdl service method-documentation: RunTolvernJob Run an Tolvern job on the server
int __tolvwsdl__RunTolvernJob(_tolvxsd__SendRunTolvernJobRequest *tolvxsd__SendRunTolvernJobRequest, _tolvxsd__GetRunTolvernJobResponse *tolvxsd__GetRunTolvernJobResponse);

//gsoap tolvwsdl service method-documentation: WorkFlowJobParams Get Work Flow job's inputs and outputs
int __tolvwsdl__WorkFlowJobParams(_tolvxsd__SendWorkFlowJobParamsRequest *tolvxsd__SendWorkFlowJobParamsRequest, _tolvxsd__GetWorkFlowJobParamsResponse *tolvxsd__GetWorkFlowJobParamsResponse);

//gsoap tolvwsdl service method-documentation: WorkFlowService Run Work Flow job as a Real-Time Service
int __tolvwsdl__WorkFlowService(_tolvxsd__SendWorkFlowServiceRequest *tolvxsd__SendWorkFlowServiceRequest, _tolvxsd__GetWorkFlowServiceResponse *tolvxsd__GetWorkFlowServiceResponse);

//gsoap tolvwsdl service method-documentation: TerminateJob Terminate a running job
int __tolvwsdl__TerminateJob(_tolvxsd__SendTerminateJobRequest *tolvxsd__SendTerminateJobRequest, _tolvxsd__GetTerminateJobResponse *tolvxsd__GetTerminateJobResponse);

//gsoap tolvwsdl service method-documentation: DeleteJobLog Delete an execution log
int __tolvwsdl__DeleteJobLog(_tolvxsd__SendDeleteJobLogRequest *tolvxsd__SendDeleteJobLogRequest, _tolvxsd__GetDeleteJobLogResponse *tolvxsd__GetDeleteJobLogResponse);

//gsoap tolvwsdl service method-documentation: GenerateWsdl Generate WSDLs for jobs
int __tolvwsdl__GenerateWsdl(_tolvxsd__SendGenerateWsdlRequest *tolvxsd__SendGenerateWsdlRequest, _tolvxsd__GetGenerateWsdlResponse *tolvxsd__GetGenerateWsdlResponse);

//gsoap tolvwsdl service method-documentation: RepositoryList Get a list of Profile repositories
int __tolvwsdl__RepositoryList(_tolvxsd__SendRepositoryListRequest tolvxsd__SendRepositoryListRequest, _tolvxsd__GetRepositoryListResponse *tolvxsd__GetRepositoryListResponse);

//gsoap tolvwsdl service method-documentation: ListAccounts Get a list of user or group accounts
int __tolvwsdl__ListAccounts(_tolvxsd__SendListAccountsRequest *tolvxsd__SendListAccountsRequest, _tolvxsd__GetListAccountsResponse *tolvxsd__GetListAccountsResponse);

//gsoap tolvwsdl service method-documentation: SetPermissions Set ZNS commands permissions for user and group accounts
int __tolvwsdl__SetPermissions(_tolvxsd__SendSetPermissionsRequest *tolvxsd__SendSetPermissionsRequest, _tolvxsd__GetSetPermissionsResponse *tolvxsd__GetSetPermissionsResponse);

//gsoap tolvwsdl service method-documentation: DeleteAccount Delete one or more ZNS user and group accounts
int __tolvwsdl__DeleteAccount(_tolvxsd__SendDeleteAccountRequest *tolvxsd__SendDeleteAccountRequest, _tolvxsd__GetDeleteAccountResponse *tolvxsd__GetDeleteAccountResponse);

//gsoap tolvwsdl service method-documentation: GetACL Get ACL for a ZNS object
int __tolvwsdl__GetACL(_tolvxsd__SendGetACLRequest *tolvxsd__SendGetACLRequest, _tolvxsd__GetGetACLResponse *tolvxsd__GetGetACLResponse);

//gsoap tolvwsdl service method-documentation: SetACL Set ACL for one or more ZNS objects
int __tolvwsdl__SetACL(_tolvxsd__SendSetACLRequest *tolvxsd__SendSetACLRequest, _tolvxsd__GetSetACLResponse *tolvxsd__GetSetACLResponse);
