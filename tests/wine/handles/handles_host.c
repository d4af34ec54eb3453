/* Network handles of the real viapath_ext.dll under Wine: two networks and
 * the default one answer independently, the default one is what the nine
 * functions build, a bulk insertion with a bad direction stores nothing, and
 * a row callback that calls back into its matrix's network is refused while
 * the matrix goes on. Prints "FAIL [...]" for each failed check. */
#include <math.h>
#include <stdio.h>
#include <windows.h>

#include "../ext_host.h"

/* Pointer types for the functions looked up by name. GetProcAddress gives an address without the
   real signature, so these must match the exports in calling convention and parameters, or a call
   would misplace its arguments. */
typedef viapath_network *(VIAPATH_CALL *CreateFn)(void);
typedef void(VIAPATH_CALL *DestroyFn)(viapath_network *);
typedef int(VIAPATH_CALL *AddLinksFn)(viapath_network *, const int32_t *, const int32_t *,
                                      const int32_t *, const double *, const int32_t *, int32_t);
typedef int(VIAPATH_CALL *MatrixFn)(viapath_network *, const int32_t *, int32_t, const int32_t *,
                                    int32_t, int, float *);
typedef int(VIAPATH_CALL *RowsFn)(viapath_network *, const int32_t *, int32_t, const int32_t *,
                                  int32_t, int, viapath_row_fn, void *);
typedef int(VIAPATH_CALL *HasNodeFn)(viapath_network *, int32_t);
typedef viapath_bool(VIAPATH_CALL *InsLinkFn)(int, int, int, double, int);
typedef viapath_bool(VIAPATH_CALL *NetInsLinkFn)(viapath_network *, int, int, int, double, int);

/* Kept at file scope, unlike the pointers that BIND declares inside main, because row calls them
   too. */
static NetInsLinkFn netInsLink;
static HasNodeFn hasNode;
static int refused = 0, rows = 0;

/* Tries one insertion and one query on the network passed as user and counts the refusals, two per
   row. cells has a single column, the distance from chain node 1000 + r to node 1000, which is r
   links of length 1. */
static int VIAPATH_CALL row(void *user, int32_t r, const float *cells) {
    viapath_network *net = (viapath_network *)user;
    refused += netInsLink(net, 900 + r, 1, 500 + r, 1.0, 0) == 0;
    refused += hasNode(net, 1) == VIAPATH_E_BUSY;
    rows += cells[0] == (float)r;
    return 0;
}

int main(void) {
    if (!loadExtension()) return 1;
    BIND(CreateFn, viapath_network_create);
    BIND(DestroyFn, viapath_network_destroy);
    BIND(CreateFn, viapath_default_network);
    BIND(AddLinksFn, viapath_network_add_links);
    BIND(MatrixFn, viapath_net_matrix);
    BIND(RowsFn, viapath_net_matrix_rows);
    BIND(InsLinkFn, InsLink);
    netInsLink = (NetInsLinkFn)(void (*)(void))need("viapath_net_ins_link");
    hasNode = (HasNodeFn)(void (*)(void))need("viapath_net_has_node");
    /* Stops here so that no missing function is called through a null pointer. */
    if (failures) return 1;

    viapath_network *a = viapath_network_create(), *b = viapath_network_create();
    viapath_network *d = viapath_default_network();
    CHECK(a && b && a != b && d == viapath_default_network());
    /* a: 1 -> 2 (3), 2 = 3 (4).  b: 1 = 3 (10).  default: 1 = 2 (100) by InsLink. */
    const int32_t ids[] = {10, 11}, tails[] = {1, 2}, heads[] = {2, 3}, dirs[] = {1, 0};
    const double lengths[] = {3.0, 4.0};
    CHECK(viapath_network_add_links(a, ids, tails, heads, lengths, dirs, 2) == VIAPATH_OK);
    /* Only the second direction is bad. Node 1 must still be absent afterwards, which shows that
       the valid first link was not kept either. */
    const int32_t bad[] = {1, 7};
    CHECK(viapath_network_add_links(b, ids, tails, heads, lengths, bad, 2) == VIAPATH_E_ARGUMENT);
    CHECK(hasNode(b, 1) == 0);
    CHECK(netInsLink(b, 20, 1, 3, 10.0, 0));
    CHECK(InsLink(30, 1, 2, 100.0, 0));
    const int32_t all[] = {1, 2, 3};
    float cells[9];
    CHECK(viapath_net_matrix(a, all, 3, all, 3, 2, cells) == VIAPATH_OK);
    /* Cells lie row by row: cells[2] is 1 to 3, 3 + 4 = 7, and cells[3] is 2 to 1, infinite
       because link 10 runs one way. */
    CHECK(cells[1] == 3.0f && cells[2] == 7.0f && isinf(cells[3]) && cells[5] == 4.0f);
    /* The pair 1 to 3 costs 10 here but 7 in a, so an answer from the wrong network would show. */
    CHECK(viapath_net_matrix(b, all, 1, all + 2, 1, 1, cells) == VIAPATH_OK && cells[0] == 10.0f);
    CHECK(viapath_net_matrix(d, all, 1, all + 1, 1, 1, cells) == VIAPATH_OK && cells[0] == 100.0f);
    /* The default network has only nodes 1 and 2, so id 3 is unknown there. */
    CHECK(viapath_net_matrix(d, all, 3, all, 3, 1, cells) == VIAPATH_E_NO_NODE);

    /* Calls back into the matrix's network from its row callback. */
    int32_t chain[60];
    /* Two-way links join 1000 up to 1060, so each of the 60 sources can reach node 1000. */
    for (int k = 0; k < 60; ++k) {
        chain[k] = 1000 + k;
        CHECK(netInsLink(b, 2000 + k, 1000 + k, 1001 + k, 1.0, 0));
    }
    const int32_t first[] = {1000};
    CHECK(viapath_net_matrix_rows(b, chain, 60, first, 1, 2, row, b) == VIAPATH_OK);
    /* 60 rows with two refusals each give 120. */
    CHECK(refused == 120 && rows == 60);
    /* Row 0 tried to link node 500, so its absence confirms that the refused insertion stored
       nothing. */
    CHECK(hasNode(b, 500) == 0);

    viapath_network_destroy(NULL);
    /* The default network must outlive this call; the last matrix check asks it again for the 100
       stored earlier. */
    viapath_network_destroy(d);
    viapath_network_destroy(a);
    viapath_network_destroy(b);
    CHECK(viapath_net_matrix(d, all, 1, all + 1, 1, 1, cells) == VIAPATH_OK && cells[0] == 100.0f);
    printf("%s: %d failures\n", failures ? "FAIL" : "handles", failures);
    return failures != 0;
}
